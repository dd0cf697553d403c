// One office device for the tests of the office's screens: the program's
// provider container over a local database in a scratch folder, the cloud
// out of reach (pushes wait in the local queue), an office session of
// company ACME, a localizer, and helpers that put clients, technicians and
// interventions into the database and read interventions back.
#pragma once

#include "core/cloud/backend_client_setup.h"
#include "core/database/app_database.h"
#include "core/database/app_database_provider.h"
#include "core/database/sync_id.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "features/office/presentation/providers/office_providers.h"
#include "l10n/localizer.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class OfficeScreenWorld {
public:
    static inline const QString kCompany = QStringLiteral("ACME");

    explicit OfficeScreenWorld(const QString &locale = QStringLiteral("it"))
    {
        // Test mode sends the documents directory to a scratch location; the
        // process id and the counter keep worlds apart.
        static int worldNumber = 0;
        m_previousName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("vantoro_office_screens_%1_%2")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(++worldNumber));
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(AppDatabase::defaultPath());
        m_previousHandler = UncaughtErrors::setHandler([this](std::exception_ptr error, const QString &) {
            uncaughtErrors.append(UncaughtErrors::describe(error));
            return true;
        });
        awaitTask(initializeBackendClient(*container, QUrl(QStringLiteral("http://127.0.0.1:1")),
                                          QStringLiteral("key"), s_store));
        localizer.setLocale(locale);
        AppSession session;
        session.role = AppRole::office;
        session.companyCode = kCompany;
        session.displayName = QStringLiteral("Giulia Bianchi");
        container->notifier(sessionProvider).setState(session);
    }
    ~OfficeScreenWorld()
    {
        // The work the screens started without waiting (pushes of written
        // rows hold their repository) ends before the database closes.
        {
            const std::weak_ptr<OfficeInterventionRepository> interventions =
                container->read(officeInterventionRepositoryProvider);
            EXPECT_TRUE(QTest::qWaitFor([&] { return interventions.use_count() <= 1; }, 10000));
        }
        // Failed pushes land in the local queue: wait until it stays put.
        const PendingPushesTable queue;
        qsizetype queued = -1;
        for (int round = 0; round < 20; ++round) {
            QTest::qWait(250);
            const qsizetype now = awaitTask(database()->select(queue).get()).size();
            if (now == queued) {
                break;
            }
            queued = now;
        }
        container.reset();
        UncaughtErrors::setHandler(m_previousHandler);
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
    }
    OfficeScreenWorld(const OfficeScreenWorld &) = delete;
    OfficeScreenWorld &operator=(const OfficeScreenWorld &) = delete;

    std::shared_ptr<AppDatabase> database() { return container->read(appDatabaseProvider); }

    qint64 addClient(const QString &name, bool qrCodeRequired = false)
    {
        return awaitTask(container->read(clientRepositoryProvider)
                             ->create(kCompany, name, std::nullopt, {.qrCodeRequired = qrCodeRequired}));
    }
    qint64 addTechnician(const QString &name, bool active = true)
    {
        return awaitTask(container->read(technicianRepositoryProvider)
                             ->create({.companyCode = kCompany,
                                       .fullName = name,
                                       .technicianCode = name.left(2),
                                       .isActive = active}));
    }
    // An intervention of the company as given, with a new id.
    qint64 addIntervention(Intervention row)
    {
        row.id = SyncId::next();
        row.companyCode = kCompany;
        if (!row.createdAt.isValid()) {
            row.createdAt = QDateTime::currentDateTime();
        }
        awaitTask(database()->insert(row));
        return row.id;
    }
    qint64 addIntervention(const QString &clientName, const QDateTime &scheduledAt,
                           ReportApprovalStatus status = ReportApprovalStatus::notSubmitted,
                           std::optional<QString> technician = std::nullopt,
                           std::optional<QString> notes = std::nullopt)
    {
        return addIntervention(Intervention{.clientName = clientName,
                                            .clientAddress = QStringLiteral("Via Roma 1, Milano"),
                                            .assignedTechnician = technician,
                                            .scheduledAt = scheduledAt,
                                            .officeNotes = notes,
                                            .approvalStatus = status});
    }
    // A ticket of the company with that status.
    void addTicket(qint64 clientId, TicketStatus status)
    {
        awaitTask(database()->insert(Ticket{.id = SyncId::next(),
                                            .companyCode = kCompany,
                                            .clientId = clientId,
                                            .title = QStringLiteral("Richiesta"),
                                            .description = QStringLiteral("Dettagli"),
                                            .status = status,
                                            .createdAt = QDateTime(QDate(2026, 3, 17), QTime(9, 0))}));
    }
    // A stock row of the company and, with a threshold, its catalogue
    // article (of the company unless another is named).
    void addStock(const QString &code, const QString &name, double quantity, std::optional<double> threshold,
                  const QString &articleCompany = kCompany)
    {
        awaitTask(database()->insert(WarehouseStockItem{.id = SyncId::next(),
                                                        .companyCode = kCompany,
                                                        .articleCode = code,
                                                        .articleName = name,
                                                        .unit = QStringLiteral("kg"),
                                                        .quantityOnHand = quantity}));
        if (threshold) {
            ArticleCatalogItem article;
            article.id = SyncId::next();
            article.companyCode = articleCompany;
            article.code = code;
            article.name = name;
            article.category = QStringLiteral("Altro");
            article.unit = QStringLiteral("kg");
            article.criticalStockThreshold = *threshold;
            awaitTask(database()->insert(article));
        }
    }
    std::optional<Intervention> intervention(qint64 id)
    {
        const InterventionsTable t;
        return awaitTask(database()->select(t).where(t.id.equals(id)).getSingleOrNull());
    }
    QList<Intervention> interventions()
    {
        const InterventionsTable t;
        return awaitTask(database()->select(t).where(t.companyCode.equals(kCompany)).orderBy({t.id.asc()}).get());
    }

    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>();
    Localizer localizer;
    QStringList uncaughtErrors;

private:
    static inline FakeCredentialStore s_store;
    QString m_previousName;
    UncaughtErrors::Handler m_previousHandler;
};
