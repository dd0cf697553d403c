// Renders the office's campaigns section (both tabs with cards in the three
// status colours, the create dialog empty, with a KML file, saving and with
// an error, the orange snack bar, the delete confirmation, the review pages)
// and the client's campaigns tab (both kinds, and empty) under a virtual X
// server with the Material style, desktop and phone, German and Italian.
// Street tiles come from a local tile server. The pictures go to
// <build>/renders/ for a person to look at; every text is checked for
// clipping and overlap.
#include "campaign_window.h"

#include "core/database/tenant_write_guard.h"
#include "core/map/mapbox_tile_cache.h"
#include "fake_tile_server.h"
#include "support/fake_file_picker.h"
#include "support/theme_environment.h"

namespace {

// Initialised with the other globals before main runs, so the theme is set up before the first
// window is built; the tests never read the pointer.
const auto *const themeEnvironment = render_support::addThemeEnvironment();

// Fixed instead of the current time, so the dates and durations printed on the cards are the same
// in each run.
const QDateTime kStart(QDate(2026, 5, 4), QTime(9, 0));

// Ids of the three campaigns the office test looks up by card or opens for review. The other
// seeded campaigns appear in the pictures but are never addressed, so their ids are dropped.
struct Seeded {
    qint64 pendingRoute = 0;
    qint64 approvedRoute = 0;
    qint64 points = 0;
};

// Twelve samples 30 seconds apart, from 09:00:00 to 09:05:30. The `i % 3` term makes the line
// bend: longitude grows by 0.00025, 0.00025, then 0.0001 degrees, and so on, so the drawn track
// isn't a straight stroke. The last sample lies at 45.46557, 9.1911 with a third value of 1.75.
// Both campaigns that use the path complete later than its last sample.
QString routePath()
{
    QList<TimedGeoPoint> path;
    for (int i = 0; i < 12; ++i) {
        path.append({{45.4637 + i * 0.00017, 9.1888 + i * 0.0002 + (i % 3) * 0.00005},
                     kStart.addSecs(i * 30),
                     1.2 + i * 0.05});
    }
    return encodeGeoPath(path);
}

// Three campaigns of each kind. In both kinds one is approved, one pending, and one is left at the
// helper's default status with neither client nor technician. Client 7 owns one route and two
// point campaigns, which is what the client tab test relies on; changing these ids empties that
// picture.
Seeded seed(CampaignViewsWorld &world)
{
    Seeded s;
    s.approvedRoute = world.addAdulticide({.name = "Zanzare parco nord",
                                           .clientId = 7,
                                           .lengthMeters = 1234,
                                           .status = ReportApprovalStatus::approved,
                                           .tracking = CampaignTrackingStatus::completed,
                                           .kml = CampaignViewsWorld::routeKml(),
                                           .pathJson = routePath(),
                                           .startedAt = kStart,
                                           .completedAt = kStart.addSecs(600)});
    s.pendingRoute = world.addAdulticide({.name = "Argine del canale",
                                          .clientName = "Comune di Lodi",
                                          .lengthMeters = 2480,
                                          .status = ReportApprovalStatus::pendingApproval,
                                          .tracking = CampaignTrackingStatus::completed,
                                          .note = "Manca il tratto lungo la ciclabile",
                                          .kml = CampaignViewsWorld::routeKml(),
                                          .pathJson = routePath(),
                                          .startedAt = kStart,
                                          .completedAt = kStart.addSecs(1500),
                                          .minute = 1});
    // Covers the card that has no client and no technician to print.
    world.addAdulticide({.name = "Giardini scuola",
                         .clientName = std::nullopt,
                         .technician = std::nullopt,
                         .minute = 2});
    s.points = world.addLarvicide({.name = "Tombini via Roma",
                                   .clientId = 7,
                                   .status = ReportApprovalStatus::pendingApproval});
    // Six points with mixed flags, four true and two false, so the review of this campaign has
    // both kinds to show.
    world.addPoints(s.points, {true, true, false, true, true, false});
    world.addLarvicide({.name = "Caditoie piazza",
                        .clientId = 7,
                        .status = ReportApprovalStatus::approved,
                        .minute = 1});
    world.addLarvicide({.name = "Pozzetti cimitero", .clientName = std::nullopt, .technician = std::nullopt,
                        .minute = 2});
    return s;
}

// The layer a person sees on top: an open popup (dialog) when there is
// one, else the whole window. Texts under a modal dialog are covered by
// design, not overlapping.
QQuickItem *topLayer(QQuickWindow *window)
{
    // The overlay is found by class name because its class belongs to Qt's private API. A prefix
    // match also accepts names to which QML has added a suffix.
    for (QQuickItem *child : window->contentItem()->childItems()) {
        if (QByteArray(child->metaObject()->className()).startsWith("QQuickOverlay")) {
            const QList<QQuickItem *> popups = child->childItems();
            // Walked from the back: among siblings with equal z the later child is painted above,
            // so the first match is the topmost popup. Hidden or zero-sized items are skipped, as
            // is the dimmer, which covers the window but holds no text.
            for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
                if ((*it)->isVisible() && (*it)->width() > 0 && (*it)->height() > 0 &&
                    !QByteArray((*it)->metaObject()->className()).contains("Dimmer")) {
                    return *it;
                }
            }
        }
    }
    // Reached when there is no overlay, or when it holds nothing visible but a dimmer.
    return window->contentItem();
}

void expectTextsFit(QQuickItem *layer)
{
    // Positions measured during a transition would report overlaps that vanish a moment later. The
    // checks are EXPECTs, so the caller still saves its picture after a failure and the fault can
    // be looked at.
    EXPECT_TRUE(waitUntilSettled(layer->window()));
    const QStringList problems = textLayoutProblems(layer);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

class CampaignScreensRender : public ::testing::Test {
protected:
    // The settings come first and the reset second, so a window opened by the test starts with an
    // empty cache and asks the local server for its tiles. The second reset in TearDown keeps this
    // test's tiles from the next one.
    void SetUp() override
    {
        MapboxConfig::use(tiles.settings());
        MapboxTileCache::reset();
    }
    void TearDown() override { MapboxTileCache::reset(); }

    // `layer`: the part whose texts are checked (the top layer when none).
    void render(QQuickWindow *window, const QString &name, QQuickItem *layer = nullptr)
    {
        // The named item a test waited for can appear before its map tiles or the end of its
        // animation; the fixed pause gives these time.
        QTest::qWait(400);
        // The layer is chosen after the pause, when a popup that is just opening has a size and
        // can be found. An explicit layer is needed for the snack bar, which covers part of the
        // page by design.
        expectTextsFit(layer ? layer : topLayer(window));
        render_support::saveRender(window, name);
    }

    // A member, so the server is already there when SetUp asks for its settings and still there
    // when TearDown empties the cache.
    FakeTileServer tiles{QStringLiteral("pk.campaign-screens-token-0123456789")};
};

const struct {
    const char *name;
    QSize size;
} kSizes[] = {{"desktop", {1280, 800}}, {"phone", {390, 844}}};

// Four passes of eleven pictures each. The steps of a pass build on one another, since each leaves
// the window in the state the next one clicks in, while world and window are made anew for the
// next pass. A failed ASSERT ends the whole test, including the passes still to come.
TEST_F(CampaignScreensRender, OfficeSection)
{
    for (const char *language : {"de", "it"}) {
        for (const auto &size : kSizes) {
            SCOPED_TRACE(std::string(language) + " " + size.name);
            // Keeps the passes from overwriting each other's files, for example `-desktop-de` and
            // `-phone-it`.
            const QString suffix = QStringLiteral("-%1-%2").arg(size.name, language);
            CampaignViewsWorld world;
            world.localizer.setLocale(language);
            world.addClient("Comune di Lodi");
            const Seeded seeded = seed(world);
            FakeFilePicker picker;
            // Declared after the world and the picker, so it is destroyed first and the window
            // never outlives the data it shows.
            CampaignWindow view(world, size.size);
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            ASSERT_TRUE(render_support::waitUntilShown(view.window, "campaignCard:" + QString::number(seeded.pendingRoute)));
            render(view.window, "campaigns-adulticide" + suffix);

            view.showTab(false);
            ASSERT_TRUE(render_support::waitUntilShown(view.window, "campaignCard:" + QString::number(seeded.points)));
            render(view.window, "campaigns-larvicide" + suffix);

            // The button clicked next belongs to the adulticide tab, so that tab has to be in
            // front again.
            view.showTab(true);
            view.click("campaignNewButton:adulticide");
            ASSERT_TRUE(render_support::waitUntilShown(view.window, "campaignNameField"));
            render(view.window, "campaigns-dialog-empty" + suffix);

            // The answer has to be in place before the click that asks for a file. The dialog is
            // then expected to show just the last part of the path.
            picker.answers = {PickedFile{"/home/ufficio/percorsi/argine-canale-nord.kml",
                                         CampaignViewsWorld::routeKml().toUtf8()}};
            view.click("campaignKmlButton");
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return view.textOf("campaignKmlButtonText") == "argine-canale-nord.kml";
            }));
            view.typeName("Argine del canale 2");
            render(view.window, "campaigns-dialog-kml" + suffix);

            // Saving: the picture is taken before the create's first step ends.
            view.click("campaignCreate");
            // Grabbed directly, because render() waits 400 ms first and the saving state could be
            // over by then. This picture therefore gets no text check, and the folder is created
            // here since saveRender isn't involved.
            const QImage saving = view.window->grabWindow();
            ASSERT_TRUE(QDir().mkpath(QStringLiteral(VANTORO_RENDER_DIR)));
            EXPECT_TRUE(saving.save(QStringLiteral(VANTORO_RENDER_DIR "/campaigns-dialog-saving%1.png").arg(suffix)));
            // Ten seconds instead of the five qWaitFor grants by default, as the dialog closes
            // only when the create has finished.
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.dialog() == nullptr; }, 10000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !world.coloredSnackBars.isEmpty(); }));
            // The snack bar lies over the floating button for its time.
            render(view.window, "campaigns-snackbar-not-synced" + suffix, view.find("snackBar"));
            // The bar would otherwise take the click meant for the floating button underneath it.
            world.messenger.hideCurrentSnackBar();
            QTest::qWait(300);

            view.click("campaignNewButton:adulticide");
            view.typeName("Giardini");
            // The guard is a static switch that applies beyond this window. It is on just long
            // enough for the create to be refused, and goes off before the remaining steps.
            TenantWriteGuard::setReadOnly(true);
            view.click("campaignCreate");
            ASSERT_TRUE(render_support::waitUntilShown(view.window, "campaignErrorBox"));
            TenantWriteGuard::setReadOnly(false);
            render(view.window, "campaigns-dialog-error" + suffix);
            // A refused create leaves the dialog open, so it has to be cancelled before the cards
            // can be reached again.
            view.click("campaignCancel");
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.dialog() == nullptr; }));

            QQuickItem *card = view.card(seeded.pendingRoute);
            ASSERT_TRUE(card);
            // The button is searched inside the card, because the name `campaignDelete` says
            // nothing about which campaign it belongs to.
            render_support::click(view.window, render_support::findItem(card, "campaignDelete"));
            QTest::qWait(300);
            render(view.window, "campaigns-delete-confirm" + suffix);
            // Dismisses the question without deleting: the same campaign is opened for review
            // right after.
            QTest::keyClick(view.window, Qt::Key_Escape);
            QTest::qWait(300);

            view.open(seeded.pendingRoute);
            ASSERT_TRUE(render_support::waitUntilShown(view.window, "trackMap"));
            render(view.window, "review-adulticide-pending" + suffix);
            view.click("backButton");
            // Lets the review page leave before the next card is clicked.
            QTest::qWait(400);
            view.open(seeded.approvedRoute);
            ASSERT_TRUE(render_support::waitUntilShown(view.window, "trackMap"));
            render(view.window, "review-adulticide-approved" + suffix);
            view.click("backButton");
            QTest::qWait(400);

            view.showTab(false);
            view.open(seeded.points);
            // A larvicide review is recognised by its points map, where the two route reviews
            // above wait for a track map.
            ASSERT_TRUE(render_support::waitUntilShown(view.window, "pointsMap"));
            render(view.window, "review-larvicide" + suffix);
        }
    }
}

TEST_F(CampaignScreensRender, ClientTab)
{
    for (const char *language : {"de", "it"}) {
        for (const auto &size : kSizes) {
            SCOPED_TRACE(std::string(language) + " " + size.name);
            const QString suffix = QStringLiteral("-%1-%2").arg(size.name, language);
            CampaignViewsWorld world;
            world.localizer.setLocale(language);
            seed(world);
            {
                // 7 is the client id given to three of the seeded campaigns. The inner block
                // closes this window before the empty one opens on the same world.
                CampaignWindow view(world, size.size, 7);
                ASSERT_TRUE(view.window);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return render_support::findItem(view.window, "countsText") != nullptr;
                }));
                render(view.window, "client-campaigns" + suffix);
            }
            // No seeded campaign carries client id 99, so the same data yields the empty page.
            // There is no named item to wait for here, hence the fixed pause.
            CampaignWindow empty(world, size.size, 99);
            ASSERT_TRUE(empty.window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(empty.window));
            QTest::qWait(300);
            render(empty.window, "client-campaigns-empty" + suffix);
        }
    }
}

} // namespace
