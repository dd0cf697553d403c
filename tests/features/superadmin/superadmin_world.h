// One operator device for the tests of the operator's console: the
// program's provider container over a local database in a scratch folder,
// the cloud out of reach unless a test server is given (pushes wait in the
// local queue), an operator
// session, the fake preferences (the tour's progress), a localizer and
// helpers that put companies into the registry and read it back.
#pragma once

#include "core/cloud/backend_client_setup.h"
#include "core/database/app_database.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "core/tour/tour_auto_start.h"
#include "features/superadmin/presentation/providers/company_license_providers.h"
#include "l10n/localizer.h"

#include "support/app_sessions.h"
#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/fake_preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class SuperAdminWorld {
public:
    explicit SuperAdminWorld(const QString &locale = QStringLiteral("it"),
                             const QUrl &backend = QUrl(QStringLiteral("http://127.0.0.1:1")))
    {
        static int worldNumber = 0;
        m_previousName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("vantoro_superadmin_console_%1_%2")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(++worldNumber));
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(AppDatabase::defaultPath());
        TourAutoStart::clearStartedThisRun();
        m_previousHandler = UncaughtErrors::setHandler([this](std::exception_ptr error, const QString &) {
            uncaughtErrors.append(UncaughtErrors::describe(error));
            return true;
        });
        awaitTask(initializeBackendClient(*container, backend, QStringLiteral("key"), s_store));
        localizer.setLocale(locale);
        container->notifier(sessionProvider)
            .setState(
                sessionOf(AppRole::superAdmin, QStringLiteral("SUPERADMIN"), QStringLiteral("Operatore")));
    }
    ~SuperAdminWorld()
    {
        // The pushes the registry started without waiting end (failed, in
        // the local queue) before the database closes: wait until the queue
        // stays put.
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
    SuperAdminWorld(const SuperAdminWorld &) = delete;
    SuperAdminWorld &operator=(const SuperAdminWorld &) = delete;

    std::shared_ptr<AppDatabase> database() { return container->read(appDatabaseProvider); }

    CompanyLicense addCompany(const QString &code, const QString &name,
                              std::optional<QString> email = std::nullopt,
                              std::optional<QString> password = std::nullopt)
    {
        awaitTask(container->read(licenseActionsControllerProvider)->create(code, name, email, password));
        return *company(code);
    }
    std::optional<CompanyLicense> company(const QString &code)
    {
        const CompanyLicensesTable t;
        return awaitTask(database()->select(t).where(t.companyCode.equals(code)).getSingleOrNull());
    }
    // The registry's companies, without the device's own sample company.
    QList<CompanyLicense> companies()
    {
        const CompanyLicensesTable t;
        QList<CompanyLicense> rows = awaitTask(database()->select(t).orderBy({t.companyCode.asc()}).get());
        rows.removeIf([](const CompanyLicense &row) { return row.companyCode == QStringLiteral("DEMO"); });
        return rows;
    }

    FakePreferences preferences;
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>();
    Localizer localizer;
    QStringList uncaughtErrors;

private:
    static inline FakeCredentialStore s_store;
    QString m_previousName;
    UncaughtErrors::Handler m_previousHandler;
};
