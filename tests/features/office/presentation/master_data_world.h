// One office device for the tests of the technician and vehicle views: a
// provider container whose database lies in a temporary folder and whose
// backend is out of reach (pushes wait in the local queue) unless a test
// gives the stand-in's address, an office session of ACME, the Italian
// catalogue, a fake clock, the application's snack-bar messenger and the
// uncaught-error hook, both recorded.
#pragma once

#include "core/cloud/backend_client_setup.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "features/office/presentation/providers/office_providers.h"
#include "l10n/localizer.h"
#include "shared/widgets/scaffold_messenger.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_credential_store.h"
#include "support/scoped_env.h"
#include "support/test_http_server.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

class MasterDataWorld {
public:
    static inline const QString kCompany = QStringLiteral("ACME");

    explicit MasterDataWorld(QDateTime now, QUrl backend = TestHttpServer::refusingUrl(),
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
        AppSession office;
        office.role = AppRole::office;
        office.companyCode = kCompany;
        container.notifier(sessionProvider).setState(office);
        appScaffoldMessengerKey().attach(&messenger);
        QObject::connect(&messenger, &ScaffoldMessenger::snackBarRequested,
                         [this](const QString &text) { snackBars.append(text); });
    }
    ~MasterDataWorld()
    {
        appScaffoldMessengerKey().attach(nullptr);
        container.dispose();
        UncaughtErrors::setHandler(m_previousHandler);
    }
    MasterDataWorld(const MasterDataWorld &) = delete;
    MasterDataWorld &operator=(const MasterDataWorld &) = delete;

    std::shared_ptr<AppDatabase> database() { return container.read(appDatabaseProvider); }

    qint64 addTechnician(TechnicianRepository::CreateRequest request)
    {
        request.companyCode = kCompany;
        return awaitTask(container.read(technicianRepositoryProvider)->create(std::move(request)));
    }
    void addVehicle(VehicleRepository::VehicleValues values)
    {
        awaitTask(container.read(vehicleRepositoryProvider)->create(kCompany, std::move(values)));
    }
    std::optional<Technician> technician(qint64 id)
    {
        const TechniciansTable t;
        return awaitTask(database()->select(t).where(t.id.equals(id)).getSingleOrNull());
    }
    QList<Technician> technicians()
    {
        const TechniciansTable t;
        return awaitTask(database()->select(t).where(t.companyCode.equals(kCompany)).get());
    }
    QList<CompanyVehicle> vehicles()
    {
        const CompanyVehiclesTable t;
        return awaitTask(database()->select(t).where(t.companyCode.equals(kCompany)).get());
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
    ProviderContainer container;
    Localizer localizer;
    ScaffoldMessenger messenger;
    QStringList snackBars;
    QStringList uncaughtErrors;

private:
    UncaughtErrors::Handler m_previousHandler;
};
