// The client portal on a client's device against the backend stand-in, with
// an office device beside it: a document the office uploads raises the
// portal's unread badge after the client's pull; a deletion scheduled for
// the company makes the portal read-only, so that no ticket and no client
// message can be written.
#include "client_portal_window.h"

#include "app/app_pages.h"
#include "core/cloud/cloud_sync_fixture.h"
#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/documents/client_document_repository_impl.h"
#include "features/client/presentation/screens/client_support_view_model.h"
#include "features/client/presentation/screens/client_ticket_detail_view_model.h"

using namespace cloud_sync_testing;

namespace {

// The client that seedCompany("ACME", 1000) creates, with its portal login.
constexpr qint64 kClientId = 1002;

// Two devices share one backend: the fixture's own database and service act as the office, and
// each PortalWorld is the client's device with a database of its own. Changes pass between them
// only through a push and a pull.
class ClientPortalSyncTest : public CloudSyncFixture {
protected:
    // The base class goes first because the storage and the repository are built from its members.
    // The office then signs in before the full sync, so its database holds the company when a test
    // starts.
    void prepare() override
    {
        CloudSyncFixture::prepare();
        files = CloudFiles::forBackend(client);
        storage = std::make_shared<SupabaseStorageService>(database, files, dir.filePath("office-documents"));
        documents = std::make_shared<ClientDocumentRepositoryImpl>(database, service, storage);
        signInOffice();
        awaitTask(service->fullInitialSync(database, kCompany));
    }
    void TearDown() override
    {
        goOnline();
        // Back online, work still pending can finish. A use count of one means that no running
        // task holds the repository any more, and the storage must be idle too before the members
        // are destroyed.
        EXPECT_TRUE(waitUntil([&] { return documents.use_count() == 1 && !storage->isProcessing(); }));
    }

    // The client's device: signed in to the stand-in as the portal's client
    // and synced.
    std::unique_ptr<PortalWorld> clientDevice()
    {
        auto device =
            std::make_unique<PortalWorld>(QUrl(QString::fromStdString(api().env().url)),
                                          QString::fromStdString(api().env().publishableKey), false);
        device->signInAsClient(kClientId);
        // The portal session above is separate from the cloud session opened here with the
        // client's own login. EXPECT is used because ASSERT can't return from a function with a
        // result.
        EXPECT_EQ(awaitTask(signInService(device->container.read(cloudSyncServiceProvider), kCompany,
                                          QString::fromStdString(devbackend_testing::clientEmail("ACME")),
                                          QStringLiteral("client-pass-ACME"))),
                  CloudSessionState::active);
        pull(*device);
        return device;
    }
    // Runs the whole sync again and blocks until it is done, so the tests decide exactly when the
    // device learns of a change.
    static void pull(PortalWorld &device)
    {
        awaitTask(
            device.container.read(cloudSyncServiceProvider)->fullInitialSync(device.database(), kCompany));
    }

    std::shared_ptr<CloudFiles> files;
    std::shared_ptr<SupabaseStorageService> storage;
    std::shared_ptr<ClientDocumentRepositoryImpl> documents;
};

TEST_F(ClientPortalSyncTest, ADocumentTheOfficeUploadsRaisesTheBadgeAfterThePull)
{
    const std::unique_ptr<PortalWorld> device = clientDevice();
    ClientPortalShellViewModel portal(device->container, device->localizer, kClientId, clientTabMounts());
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.state() == "tabs"; }));
    EXPECT_EQ(portal.badgeText(), QString());

    awaitTask(documents->upload(QByteArrayLiteral("%PDF-1.4\n%%EOF\n"), kClientId, kCompany,
                                QStringLiteral("contratto.pdf"), QStringLiteral("pdf"),
                                QStringLiteral("Contratto 2026"), false));
    // An empty queue shows that the office has sent its changes, so a badge that stays empty below
    // is not just a late push.
    ASSERT_TRUE(waitUntil([&] { return queuedPushes().isEmpty(); }));
    // Nothing reaches the portal before its pull.
    QTest::qWait(200);
    EXPECT_EQ(portal.badgeText(), QString());
    pull(*device);
    // The pull has finished, but the badge follows the database asynchronously and has to be
    // waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return portal.badgeText() == "1"; }));
}

TEST_F(ClientPortalSyncTest, AScheduledDeletionStopsNewTicketsAndMessages)
{
    const std::unique_ptr<PortalWorld> device = clientDevice();
    // Written straight into the device's database, so that a ticket detail can be opened before
    // the company becomes read-only.
    const qint64 ticket = awaitTask(device->database()->insert(
        TicketsCompanion::insert(kClientId, QStringLiteral("Formiche in cucina"), QStringLiteral("Da ieri"),
                                 {.companyCode = kCompany})));
    ClientPortalShellViewModel portal(device->container, device->localizer, kClientId, clientTabMounts());
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.state() == "tabs"; }));
    // The product name is shown until the company's name is known. Waiting for the change keeps
    // the first read-only checks from running before the company's data is there.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return portal.companyName() != ClientPortalShellViewModel::kProductName; }));
    QObject page;
    auto *support = qobject_cast<ClientSupportViewModel *>(
        portal.createPageViewModel(*shownClientTabIndexOf(ClientTabId::supporto), &page));
    ASSERT_TRUE(support);
    ClientTicketDetailViewModel *detail = support->createDetailViewModel(&page, ticket);
    ASSERT_TRUE(detail);
    // Both start writable, which makes the later change attributable to the scheduled deletion.
    EXPECT_FALSE(support->readOnly());
    EXPECT_FALSE(detail->readOnly());

    // The operator changes the licence on the backend only; the device knows nothing of it until
    // the pull.
    const devbackend_testing::HttpResult patched =
        operatorApi().patch("/rest/v1/company_licenses?id=eq.1000",
                            QJsonObject{{"deletion_scheduled_for", QStringLiteral("2027-03-15T09:00:00")}});
    ASSERT_LT(patched.status, 300) << patched.body;
    pull(*device);
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.readOnly(); }));
    // The same two objects are asked again without another wait: pages that are already open must
    // turn read-only together with the portal.
    EXPECT_TRUE(support->readOnly());
    EXPECT_TRUE(detail->readOnly());
    // Both texts are filled in, so the refusal comes from the read-only state and not from the
    // check for blank fields.
    EXPECT_FALSE(support->submitNewTicket(QStringLiteral("Topi"), QStringLiteral("In magazzino")));
}

} // namespace
