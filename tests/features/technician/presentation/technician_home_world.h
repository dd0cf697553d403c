// One technician's device for the tests of the technician's home: a
// container built as the program builds it (a local database in test mode, a
// backend that cannot be reached, so pushes wait in the local queue), a
// technician signed in to "ACME", a fake clock (today is what it says) in the
// zone Europe/Rome, and helpers that write what an office would have
// scheduled and what the technician completed. Errors that reach the
// uncaught-error hook are collected.
#pragma once

#include "core/cloud/backend_client_setup.h"
#include "core/database/sync_id.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/interventions/intervention_providers.h"
#include "core/session/session_providers.h"
#include "l10n/generated/app_localizations.h"
#include "l10n/localizer.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_credential_store.h"
#include "support/scoped_time_zone.h"
#include "support/test_http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace technician_home_testing {

inline const QString kCompany = QStringLiteral("ACME");
inline const QString kTechnician = QStringLiteral("Luca Verdi");

// A local wall-clock time in the world's zone.
inline QDateTime at(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

class TechnicianHomeWorld {
public:
    // now: what the clock says (local time of Europe/Rome).
    explicit TechnicianHomeWorld(QDate today = QDate(2026, 3, 18), QTime now = QTime(10, 0),
                                 const QString &language = QStringLiteral("it"))
        : m_zone("Europe/Rome"), clock(QDateTime(today, now))
    {
        static int worldNumber = 0;
        m_previousName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("vantoro_technician_home_test_%1_%2")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(++worldNumber));
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(AppDatabase::defaultPath());
        m_previousHandler = UncaughtErrors::setHandler([this](std::exception_ptr error, const QString &) {
            uncaughtErrors.append(UncaughtErrors::describe(error));
            return true;
        });
        localizer.setLocale(language);
        container = std::make_unique<ProviderContainer>();
        awaitTask(
            initializeBackendClient(*container, TestHttpServer::refusingUrl(), QStringLiteral("key"), store));
        database = container->read(appDatabaseProvider);
        signIn();
    }
    ~TechnicianHomeWorld()
    {
        // Work started without waiting (the pushes of the seeded rows) ends first.
        QTest::qWait(50);
        database.reset();
        container->dispose();
        container.reset();
        UncaughtErrors::setHandler(m_previousHandler);
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QFile::remove(AppDatabase::defaultPath());
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
    }
    TechnicianHomeWorld(const TechnicianHomeWorld &) = delete;
    TechnicianHomeWorld &operator=(const TechnicianHomeWorld &) = delete;

    void signIn(const QString &technicianName = kTechnician)
    {
        AppSession session;
        session.role = AppRole::technician;
        session.companyCode = kCompany;
        session.displayName = technicianName;
        session.technicianId = 7;
        session.technicianName = technicianName;
        container->notifier(sessionProvider).setState(session);
    }

    // An intervention of the signed-in technician, with a new id.
    qint64 add(Intervention row)
    {
        row.id = row.id ? row.id : SyncId::next();
        row.companyCode = kCompany;
        if (!row.assignedTechnician) {
            row.assignedTechnician = kTechnician;
        }
        if (row.clientName.isEmpty()) {
            row.clientName = QStringLiteral("Rossi Alimentari Srl");
        }
        row.createdAt = QDateTime::fromSecsSinceEpoch(1735689600);
        awaitTask(database->insert(row));
        return row.id;
    }
    qint64 scheduled(const QString &client, const QDateTime &when,
                     ReportApprovalStatus approval = ReportApprovalStatus::notSubmitted)
    {
        return add(Intervention{.clientName = client,
                                .clientAddress = QStringLiteral("Via Roma 1, Milano"),
                                .scheduledAt = when,
                                .approvalStatus = approval});
    }
    // Completed at `when` (scheduled an hour earlier), in that approval state.
    qint64 completed(const QString &client, const QDateTime &when, ReportApprovalStatus approval)
    {
        return add(Intervention{.clientName = client,
                                .clientAddress = QStringLiteral("Via Roma 1, Milano"),
                                .scheduledAt = when.addSecs(-3600),
                                .status = InterventionStatus::completed,
                                .approvalStatus = approval,
                                .completedAt = when});
    }

    const AppLocalizations &texts() const { return localizer.catalogue(); }

private:
    ScopedTimeZone m_zone;
    QString m_previousName;
    UncaughtErrors::Handler m_previousHandler;

public:
    FakeClock clock;
    Localizer localizer;
    FakeCredentialStore store;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<AppDatabase> database;
    QStringList uncaughtErrors;
};

} // namespace technician_home_testing
