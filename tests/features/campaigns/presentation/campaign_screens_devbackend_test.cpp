// The office's campaigns section and the client's campaigns tab driven
// through their QML in a real window, against the backend stand-in: the
// office of ACME signed in (and, for the client's tab, a second device
// signed in as ACME's client), the cloud rows read back as the operator.
#include "campaign_window.h"

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/cloud_sync_sign_in.h"
#include "core/database/tenant_write_guard.h"
#include "devbackend/devbackend_fixture.h"
#include "features/campaigns/domain/exceptions/cloud_sync_failed_exception.h"
#include "support/fake_file_picker.h"
#include "support/theme_environment.h"

#include <QJsonArray>

namespace {

const auto *const themeEnvironment = render_support::addThemeEnvironment();

constexpr qint64 kClientId = 1002;
const QSize kDesktop(1280, 800);

class CampaignScreensDevBackendTest : public devbackend_testing::DevBackendTest {
protected:
    void prepare() override
    {
        seedCompany("ACME", 1000);
        office.emplace(backendUrl(), publishableKey());
        signIn(*office, devbackend_testing::officeEmail("ACME"), QStringLiteral("office-pass-ACME"));
        // The client row the campaigns name.
        awaitTask(office->container.read(cloudSyncServiceProvider)->fullInitialSync(office->database(), "ACME"));
    }
    void TearDown() override
    {
        TenantWriteGuard::setReadOnly(false);
        clientView.reset();
        view.reset();
        client.reset();
        office.reset();
    }

    QUrl backendUrl() { return QUrl(QString::fromStdString(api().env().url)); }
    QString publishableKey() { return QString::fromStdString(api().env().publishableKey); }
    static void signIn(CampaignViewsWorld &world, const std::string &email, const QString &password)
    {
        ASSERT_EQ(awaitTask(cloud_sync_testing::signInService(world.container.read(cloudSyncServiceProvider),
                                                              CampaignViewsWorld::kCompany,
                                                              QString::fromStdString(email), password)),
                  CloudSessionState::active);
    }
    QJsonObject cloudRow(const std::string &table, qint64 id)
    {
        const auto result = operatorApi().get("/rest/v1/" + table + "?id=eq." + std::to_string(id));
        EXPECT_EQ(result.status, 200) << result.body;
        return result.array().isEmpty() ? QJsonObject() : result.array().first().toObject();
    }
    // A campaign created (and pushed) as the office's repository does.
    qint64 createAdulticide(const QString &name, std::optional<qint64> clientId = kClientId)
    {
        return awaitTask(office->container.read(adulticideRepositoryProvider)
                             ->create({.clientId = clientId,
                                       .clientName = QStringLiteral("Cliente ACME"),
                                       .companyCode = CampaignViewsWorld::kCompany,
                                       .kmlTrackBase = CampaignViewsWorld::routeKml(),
                                       .name = name}));
    }
    qint64 createLarvicide(const QString &name)
    {
        return awaitTask(office->container.read(larvicideRepositoryProvider)
                             ->create({.clientId = kClientId,
                                       .clientName = QStringLiteral("Cliente ACME"),
                                       .companyCode = CampaignViewsWorld::kCompany,
                                       .name = name}));
    }
    void openSection()
    {
        view = std::make_unique<CampaignWindow>(*office, kDesktop);
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    }

    std::optional<CampaignViewsWorld> office;
    std::optional<CampaignViewsWorld> client;
    std::unique_ptr<CampaignWindow> view;
    std::unique_ptr<CampaignWindow> clientView;
};

TEST_F(CampaignScreensDevBackendTest, CreateDialogThroughTheWindow)
{
    FakeFilePicker picker;
    openSection();
    const AppLocalizations &texts = office->localizer.catalogue();

    // A blank name does nothing.
    view->click("campaignNewButton:adulticide");
    view->typeName("   ");
    view->click("campaignCreate");
    QTest::qWait(300);
    ASSERT_TRUE(view->dialog());
    EXPECT_TRUE(office->adulticides().isEmpty());

    // A KML file whose bytes are not UTF-8; a cancelled second choice keeps it.
    QByteArray bytes = CampaignViewsWorld::routeKml().toUtf8();
    bytes.replace("<kml>", "<kml><name>Argine \xe8 nord</name>");
    picker.answers = {PickedFile{"/tmp/argine.kml", bytes}, FakeFilePicker::Cancel{}};
    view->click("campaignKmlButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->textOf("campaignKmlButtonText") == "argine.kml"; }));
    view->click("campaignKmlButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.requests.size() == 2; }));
    QTest::qWait(100);
    EXPECT_EQ(view->textOf("campaignKmlButtonText"), "argine.kml");

    // Neither client nor technician; saved and pushed: the dialog closes
    // without a message and the card shows.
    view->typeName("Argine");
    view->click("campaignCreate");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->dialog() == nullptr; }, 15000));
    ASSERT_EQ(office->adulticides().size(), 1);
    const AdulticideCampaign stored = office->adulticides().first();
    EXPECT_EQ(stored.kmlTrackBase, QString::fromUtf8(bytes));
    EXPECT_TRUE(stored.kmlTrackBase->contains(QStringLiteral("Argine \uFFFD nord")));
    QQuickItem *card = render_support::waitUntilShown(view->window, "campaignCard:" + QString::number(stored.id));
    ASSERT_TRUE(card);
    EXPECT_EQ(render_support::findItem(card, "campaignSubtitle")->property("text").toString(),
              texts.commonNoClient() + " · " + texts.commonUnassigned() + " · 0.00 km");
    EXPECT_TRUE(office->coloredSnackBars.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cloudRow("adulticide_campaigns", stored.id).isEmpty(); }, 10000));

    // A read-only company keeps the dialog open with the reason.
    view->showTab(false);
    view->click("campaignNewButton:larvicide");
    view->typeName("Tombini");
    TenantWriteGuard::setReadOnly(true);
    view->click("campaignCreate");
    ASSERT_TRUE(render_support::waitUntilShown(view->window, "campaignErrorText"));
    EXPECT_EQ(view->textOf("campaignErrorText"), texts.commonSaveFailed(texts.tenantReadOnlyError()));
    EXPECT_TRUE(view->dialog());
    EXPECT_EQ(view->find("campaignNameField")->property("text").toString(), "Tombini");
}

TEST_F(CampaignScreensDevBackendTest, DeleteAfterConfirmationOnly)
{
    const qint64 id = createLarvicide("Tombini da eliminare");
    ASSERT_FALSE(cloudRow("larvicide_campaigns", id).isEmpty());
    openSection();
    view->showTab(false);
    QQuickItem *card = render_support::waitUntilShown(view->window, "campaignCard:" + QString::number(id));
    ASSERT_TRUE(card);

    // Escape dismisses the confirmation: nothing is deleted.
    render_support::click(view->window, render_support::findItem(card, "campaignDelete"));
    QTest::qWait(300);
    QTest::keyClick(view->window, Qt::Key_Escape);
    QTest::qWait(500);
    EXPECT_TRUE(office->larvicide(id).has_value());
    EXPECT_TRUE(view->card(id));

    // Confirmed: the card and the cloud row go.
    render_support::click(view->window, render_support::findItem(view->card(id), "campaignDelete"));
    QObject *dialog = view->window->findChild<QObject *>("campaignDeleteDialog");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }));
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->card(id) == nullptr; }));
    EXPECT_FALSE(office->larvicide(id).has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return cloudRow("larvicide_campaigns", id).isEmpty(); }, 10000));
}

TEST_F(CampaignScreensDevBackendTest, ReviewDecisionsAndTheClientsDevice)
{
    const qint64 route = createAdulticide("Zanzare argine");
    const qint64 drains = createLarvicide("Tombini via Roma");
    awaitTask(office->container.read(adulticideRepositoryProvider)->startTracking(route));
    awaitTask(office->container.read(adulticideRepositoryProvider)->stopAndSave(route));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cloudRow("adulticide_campaigns", route).value("approval_status") == "pendingApproval"; },
        10000));

    // The client's device: the larvicide campaign in its state, no
    // adulticide campaign before it is approved.
    client.emplace(backendUrl(), publishableKey());
    signIn(*client, devbackend_testing::clientEmail("ACME"), QStringLiteral("client-pass-ACME"));
    const auto clientSync = [&] {
        awaitTask(client->container.read(cloudSyncServiceProvider)->fullInitialSync(client->database(), "ACME"));
    };
    clientSync();
    clientView = std::make_unique<CampaignWindow>(*client, QSize(390, 844), kClientId);
    ASSERT_TRUE(clientView->window);
    ASSERT_TRUE(render_support::waitUntilShown(clientView->window, "clientLarvicideCard:" + QString::number(drains)));
    const AppLocalizations &clientTexts = client->localizer.catalogue();
    EXPECT_EQ(clientView->textOf("sectionMessage"), clientTexts.clientCampaignsNoAdulticide());

    // The office reviews: a blank change request stores the default note.
    openSection();
    const AppLocalizations &texts = office->localizer.catalogue();
    view->open(route);
    ASSERT_TRUE(render_support::waitUntilShown(view->window, "approveButton"));
    // Every review page the section built has its dialog: take the one that
    // opened. The page may still move under the pointer when it is first
    // shown, so the click is tried again, at most three times.
    QObject *request = nullptr;
    const auto openedDialog = [&] {
        for (QObject *dialog : view->window->findChildren<QObject *>("requestChangesDialog")) {
            if (dialog->property("opened").toBool()) {
                request = dialog;
                return true;
            }
        }
        return false;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_TRUE(waitUntilSettled(view->window));
        view->click("requestChangesButton");
        if (QTest::qWaitFor(openedDialog, 2000)) {
            break;
        }
    }
    ASSERT_TRUE(request);
    QMetaObject::invokeMethod(request, "accept");
    ASSERT_TRUE(render_support::waitUntilShown(view->window, "noteBox"));
    EXPECT_EQ(office->adulticide(route)->rejectionNote, texts.campaignDefaultNoteRoute());
    EXPECT_EQ(view->textOf("noteText"), texts.commonChangesRequested(texts.campaignDefaultNoteRoute()));
    EXPECT_TRUE(view->find("approveButton")->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !request->property("visible").toBool(); }));
    EXPECT_TRUE(waitUntilSettled(view->window));

    // Approve: the note and the buttons go, the cloud row follows.
    view->click("approveButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->find("decisionButtons")->isVisible(); }));
    EXPECT_FALSE(view->find("noteBox")->isVisible());
    EXPECT_FALSE(office->adulticide(route)->rejectionNote.has_value());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cloudRow("adulticide_campaigns", route).value("approval_status") == "approved"; }, 10000));

    // The client's device shows it after its next sync.
    clientSync();
    EXPECT_TRUE(render_support::waitUntilShown(clientView->window, "clientAdulticideCard:" + QString::number(route)));

    // Deleted while its page is open.
    office->deleteAdulticide(route);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find("reviewMessage")->isVisible(); }));
    EXPECT_EQ(view->textOf("reviewMessage"), texts.campaignNotFound());
    EXPECT_FALSE(view->find("reviewContent")->isVisible());
}

// Without a backend to reach: the campaign is kept here and queued.
TEST(CampaignScreensOffline, AnUnreachableBackendClosesTheDialogWithTheOrangeSnackBar)
{
    CampaignViewsWorld world;
    CampaignWindow view(world, kDesktop);
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
    view.click("campaignNewButton:adulticide");
    view.typeName("Zanzare");
    view.click("campaignCreate");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.dialog() == nullptr; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.find("snackBar")->isVisible(); }));
    const AppLocalizations &texts = world.localizer.catalogue();
    EXPECT_EQ(view.textOf("snackBarText"), texts.campaignSavedNotSynced());
    EXPECT_EQ(view.find("snackBar")->property("color").value<QColor>(), QColor(0xFF, 0x6B, 0x35));
    ASSERT_EQ(world.adulticides().size(), 1);
    EXPECT_TRUE(render_support::waitUntilShown(view.window,
                                               "campaignCard:" + QString::number(world.adulticides().first().id)));
}

} // namespace
