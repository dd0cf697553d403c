// One technician's device for the tests of the technician's views: a local
// database and the file queue over a backend that cannot be reached (queued
// uploads stay in pending_uploads, where the tests count them), a signature
// pad model per role for intervention 42, and a provider container with a
// router controller for the app bar's sign-out.
#pragma once

#include "core/cloud/cloud_files.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/router/router_controller.h"
#include "core/router/shell_navigation.h"
#include "core/session/session_providers.h"
#include "features/technician/presentation/widgets/signature_pad_model.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/scoped_env.h"
#include "support/test_http_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

// Wires a file queue, a database and a backend client inside a temporary folder and lends them to
// the pads and the router under test. newPad() gives each pad access to the shared storage
// service, a confirmed signature shows up in queuedUploads(), and settle() waits for the queue to
// come to rest before a test counts rows. Signing in sets the session in the container, and
// currentLocation() shows where the router went in response. Pads and windows made from a world
// have to go before it does.
class TechnicianWidgetsWorld {
public:
    static constexpr qint64 kInterventionId = 42;
    static inline const QString kCompany = QStringLiteral("ACME");

    TechnicianWidgetsWorld()
    {
        // The handler captures this, so it may stay installed only until the destructor puts the
        // previous one back.
        m_previousHandler = UncaughtErrors::setHandler([this](std::exception_ptr error, const QString &) {
            uncaughtErrors.append(UncaughtErrors::describe(error));
            return true;
        });
        // The application's folders lie in the temporary folder.
        env.set("XDG_DATA_HOME", dir.path().toUtf8());
        localizer.setLocale(QStringLiteral("it"));
        router = std::make_unique<RouterController>(container, localizer);
    }
    ~TechnicianWidgetsWorld()
    {
        // The order counts: the queue comes to rest while its members still exist, the router goes
        // before the container it was built on, and the handler is restored last so that errors
        // raised during this teardown are still collected.
        settle();
        router.reset();
        container.dispose();
        UncaughtErrors::setHandler(m_previousHandler);
    }
    TechnicianWidgetsWorld(const TechnicianWidgetsWorld &) = delete;
    TechnicianWidgetsWorld &operator=(const TechnicianWidgetsWorld &) = delete;

    std::unique_ptr<SignaturePadModel> newPad(bool technician)
    {
        // The lambda holds its own copy of the shared pointer, so the storage service lives as
        // long as a pad can ask for it. The caller owns the pad.
        return std::make_unique<SignaturePadModel>([storage = storage] { return storage; }, kCompany,
                                                   kInterventionId, technician);
    }

    QString signaturesDir() const { return documentsDir + QStringLiteral("/signatures"); }
    QString signatureFile(bool technician) const
    {
        // The 42 in both names repeats kInterventionId and has to change with it. For the
        // technician the result is <documentsDir>/signatures/42_technician.png.
        return signaturesDir() +
               (technician ? QStringLiteral("/42_technician.png") : QStringLiteral("/42_client.png"));
    }

    QList<PendingUpload> queuedUploads() { return awaitTask(db->select(db->pendingUploads()).get()); }

    // Waits until no file-queue pass runs.
    void settle()
    {
        // A non-fatal check, because the destructor calls this too: after 10 seconds a failure is
        // recorded and the teardown goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !storage->isProcessing(); }, 10000));
    }

    void signInTechnician()
    {
        AppSession technician;
        technician.role = AppRole::technician;
        technician.companyCode = kCompany;
        technician.technicianId = 7;
        technician.technicianName = QStringLiteral("Luca Verdi");
        container.notifier(sessionProvider).setState(technician);
    }
    QString currentLocation() const
    {
        // The last entry is the page on top of the stack; with no pages the result is an empty
        // string.
        const QVariantList pages = router->currentPages();
        return pages.isEmpty() ? QString()
                               : pages.last().toMap().value(QStringLiteral("location")).toString();
    }

    // The declaration order carries the setup: the paths come from dir, the client uses store, and
    // storage uses db, client and documentsDir. Destruction runs in reverse, so the temporary
    // folder is removed after the database object has been released.
    QTemporaryDir dir;
    ScopedEnv env;
    QString documentsDir = dir.filePath(QStringLiteral("documents"));
    FakeCredentialStore store;
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("vantoro.sqlite")));
    std::shared_ptr<BackendClient> client =
        std::make_shared<BackendClient>(TestHttpServer::refusingUrl(), QStringLiteral("key"), store);
    std::shared_ptr<SupabaseStorageService> storage =
        std::make_shared<SupabaseStorageService>(db, CloudFiles::forBackend(client), documentsDir);
    ProviderContainer container;
    Localizer localizer;
    std::unique_ptr<RouterController> router;
    QStringList uncaughtErrors;

private:
    UncaughtErrors::Handler m_previousHandler;
};
