// One office device for the tests of the company settings cards: a provider
// container whose database lies in a temporary folder and whose backend is
// out of reach (pushes wait in the local queue, backend calls fail) unless a
// test gives the stand-in's address, an office session of ACME, the Italian
// catalogue, a fake clock and location facility, the application's
// snack-bar messenger and the uncaught-error hook, both recorded.
#pragma once

#include "core/cloud/backend_client_setup.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/location/location_helper.h"
#include "core/session/session_providers.h"
#include "l10n/localizer.h"
#include "shared/widgets/scaffold_messenger.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_credential_store.h"
#include "support/fake_location_service.h"
#include "support/scoped_env.h"
#include "support/test_http_server.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class CompanyCardsWorld {
public:
    static inline const QString kCompany = QStringLiteral("ACME");

    explicit CompanyCardsWorld(QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(10, 0)),
                               QUrl backend = TestHttpServer::refusingUrl(),
                               QString publishableKey = QStringLiteral("key"))
        : clock(std::move(now))
    {
        m_previousHandler = UncaughtErrors::setHandler([this](std::exception_ptr error, const QString &) {
            uncaughtErrors.append(UncaughtErrors::describe(error));
            return true;
        });
        env.set("XDG_DATA_HOME", dir.path().toUtf8());
        localizer.setLocale(QStringLiteral("it"));
        awaitTask(initializeBackendClient(container, backend, publishableKey, store));
        container.notifier(locationServiceProvider).setState(location);
        AppSession office;
        office.role = AppRole::office;
        office.companyCode = kCompany;
        container.notifier(sessionProvider).setState(office);
        appScaffoldMessengerKey().attach(&messenger);
        QObject::connect(&messenger, &ScaffoldMessenger::snackBarRequested,
                         [this](const QString &text) { snackBars.append(text); });
    }
    ~CompanyCardsWorld()
    {
        appScaffoldMessengerKey().attach(nullptr);
        container.dispose();
        UncaughtErrors::setHandler(m_previousHandler);
    }
    CompanyCardsWorld(const CompanyCardsWorld &) = delete;
    CompanyCardsWorld &operator=(const CompanyCardsWorld &) = delete;

    std::shared_ptr<AppDatabase> database() { return container.read(appDatabaseProvider); }
    const AppLocalizations &texts() const { return localizer.catalogue(); }

    template <typename Table> std::optional<typename Table::Row> companyRow()
    {
        const Table t;
        return awaitTask(database()->select(t).where(t.companyCode.equals(kCompany)).getSingleOrNull());
    }
    // Waits until the condition holds (false after the time-out).
    template <typename Condition> static bool waitUntil(Condition condition, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    FakeClock clock;
    QTemporaryDir dir;
    ScopedEnv env;
    FakeCredentialStore store;
    std::shared_ptr<FakeLocationService> location = std::make_shared<FakeLocationService>();
    ProviderContainer container;
    Localizer localizer;
    ScaffoldMessenger messenger;
    QStringList snackBars;
    QStringList uncaughtErrors;

private:
    UncaughtErrors::Handler m_previousHandler;
};
