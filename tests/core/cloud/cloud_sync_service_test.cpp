// The cloud sync service without a backend: the one service of the provider
// container over the backend client, the file queue and the database, and a
// push made without waiting whose failure reaches the uncaught-error hook.
#include "core/cloud/backend_client_setup.h"
#include "core/cloud/cloud_sync_service_provider.h"
#include "core/diagnostics/uncaught_errors.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/test_http_server.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Both tests run in-process against an address that refuses connections, so they check how the
// service is wired and where its errors go, not what a server answers. The first builds the
// service through the provider container and compares object addresses; the second builds it by
// hand around a closed database. Each changes process-wide state, the standard-paths test mode or
// the uncaught-error handler, and sets it back at its end.
TEST(CloudSyncServiceTest, OneServicePerContainerOverTheBackendClientTheFileQueueAndTheDatabase)
{
    QStandardPaths::setTestModeEnabled(true);
    FakeCredentialStore store;
    ProviderContainer container;
    awaitTask(initializeBackendClient(container, TestHttpServer::refusingUrl(), "key", store));
    const auto service = container.read(cloudSyncServiceProvider);
    EXPECT_EQ(container.read(cloudSyncServiceProvider).get(), service.get());
    EXPECT_EQ(&service->backendClient(), container.read(supabaseClientProvider).value().get());
    EXPECT_EQ(service->database().get(), container.read(appDatabaseProvider).get());
    EXPECT_EQ(service->fileQueue().get(), container.read(supabaseStorageServiceProvider).get());
    EXPECT_EQ(service->fileQueue()->database(), service->database());
    container.dispose();
    QStandardPaths::setTestModeEnabled(false);
}

TEST(CloudSyncServiceTest, APushWithoutWaitingHandsItsFailureToTheUncaughtErrorHook)
{
    QTemporaryDir dir;
    const auto database = std::make_shared<AppDatabase>(dir.filePath("vantoro.sqlite"));
    // Closed before the service gets it: a push that merely misses the server can queue its row
    // and return false, while this one has no usable queue and ends in an exception.
    database->close();
    FakeCredentialStore store;
    const auto service = CloudSyncService::create(
        std::make_shared<BackendClient>(TestHttpServer::refusingUrl(), "key", store), database);

    std::exception_ptr reported;
    const UncaughtErrors::Handler previous =
        UncaughtErrors::setHandler([&](std::exception_ptr error, const QString &) {
            reported = error;
            return true;
        });
    CloudSyncService::pushWithoutWaiting(service->pushTicket(
        Ticket{.id = 1, .companyCode = "ACME", .clientId = 2, .title = "t", .description = "d"}));
    // An expectation rather than an assertion, so that a time-out still reaches the next line: the
    // handler holds a reference to the local variable and must be replaced before the test
    // returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(reported); }));
    UncaughtErrors::setHandler(previous);
}

} // namespace
