// The technician's campaign screens rendered at phone size over map tiles
// from a local tile server: the tracker in its four states and for a
// campaign that is not found, the larvicide screen open and closed, the
// campaigns list filled and empty. No text may be cut off or overlap in any
// of the nine languages; the pictures are kept for German and Italian.
#include "campaign_screens_window.h"

#include "core/map/fake_tile_server.h"
#include "core/map/mapbox_config.h"
#include "core/map/mapbox_tile_cache.h"

#include "support/message_capture.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QQuickStyle>

#include <gtest/gtest.h>

using namespace campaign_screens_testing;

namespace {

// Initialised at namespace scope, so the call runs during static initialisation, before any test
// body here makes a window.
const auto *const theme = render_support::addThemeEnvironment();

// Handed to the window as its initial width and height.
const QSize kPhone(390, 844);

// Each code serves twice: as the locale of a world and as the last part of a picture name, where
// expectWholeTexts looks for it.
const QStringList kLanguages{QStringLiteral("de"), QStringLiteral("it"), QStringLiteral("en"),
                             QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("nl"),
                             QStringLiteral("pl"), QStringLiteral("pt"), QStringLiteral("ro")};

// Checks the texts in every language; the pictures are kept for German and
// Italian.
void expectWholeTexts(QQuickWindow *window, const QString &name)
{
    // An expectation, not an assertion, so a window that never settles still gets its layout check
    // and the failure lists the cut or overlapping texts too.
    EXPECT_TRUE(waitUntilSettled(window));
    // The tiles come from the local server; a moment for the last of them.
    QTest::qWait(300);
    // The walk starts at the content item and so covers the whole window, not just the page on
    // top. An empty list means that no text is cut off or overlaps.
    const QStringList problems = textLayoutProblems(window->contentItem());
    EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ": "
                                    << problems.join(QLatin1Char('\n')).toStdString();
    // The name is all this function knows of the language, so callers must end it with a hyphen
    // and the code: "campaign-list-empty-phone-de" is checked and saved,
    // "campaign-list-empty-phone-en" is only checked.
    if (name.endsWith(QLatin1String("-de")) || name.endsWith(QLatin1String("-it"))) {
        render_support::saveRender(window, name);
    }
}

// Builds a zigzag path heading north: each fix is 20 seconds and 0.0004 degrees of latitude after
// the last, while the longitude cycles through three values. With a count of 6 the last fix lies
// at latitude 45.4662, 100 seconds after `at`. A count of 0 gives an empty list, for which the
// world stores no path at all.
QList<TimedGeoPoint> walk(const QDateTime &at, int count)
{
    QList<TimedGeoPoint> path;
    for (int i = 0; i < count; ++i) {
        path.append({GeoPoint{45.4642 + 0.0004 * i, 9.1900 + 0.0003 * (i % 3)}, at.addSecs(20 * i), 1.4});
    }
    return path;
}

// KML writes longitude before latitude, the reverse of the GeoPoint values in walk. The four
// points lie in the same area as the walked path, so both lines fall within one view of the map.
const QString kKml = QStringLiteral(
    "<kml><Document><Placemark><LineString><coordinates>9.1895,45.4640 9.1905,45.4650 9.1890,45.4662 "
    "9.1902,45.4675</coordinates></LineString></Placemark></Document></kml>");

// GoogleTest makes a new fixture for each test, so each test has its own tile server, which lives
// until that test's windows are gone.
class CampaignScreensRenderTest : public ::testing::Test {
protected:
    // The style has to be chosen before the first QML that imports Qt Quick Controls is loaded.
    // The suite's set-up runs ahead of both tests, and so ahead of their first window.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void SetUp() override
    {
        // The settings of this test's server go in first and the cache is reset after them, so
        // both are in place before a test body opens a map.
        MapboxConfig::use(server.settings());
        MapboxTileCache::reset();
    }

    FakeTileServer server{QStringLiteral("pk.campaign-screens-render-token-01234")};
};

// One world and one window serve all states of a language. Each state gets a campaign of its own,
// whose id is part of the page name, so the wait for a page cannot be met by the page of the state
// before.
TEST_F(CampaignScreensRenderTest, TheTrackerInItsFourStatesAndNotFound)
{
    for (const QString &language : kLanguages) {
        CampaignScreensWorld world(language);
        const QDateTime now = world.clock.now();
        // The point counts differ so that the states draw different paths: none for the campaign
        // not started, then 6, 4 and 9 fixes.
        const struct {
            QString state;
            CampaignTrackingStatus status;
            int points;
        } states[] = {{QStringLiteral("stopped"), CampaignTrackingStatus::notStarted, 0},
                      {QStringLiteral("tracking"), CampaignTrackingStatus::tracking, 6},
                      {QStringLiteral("paused"), CampaignTrackingStatus::paused, 4},
                      {QStringLiteral("completed"), CampaignTrackingStatus::completed, 9}};
        // Declared after the world because it holds references into it: the view is destroyed
        // first at the end of each round.
        CampaignPagesView view(world, kPhone);
        for (const auto &state : states) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(language, state.state).toStdString());
            const qint64 id = world.adulticide(QStringLiteral("Zanzare Parco Sempione"), state.status,
                                               walk(now, state.points), kTechnician, kKml);
            ASSERT_TRUE(view.open(QStringLiteral("/technician/adulticide/%1").arg(id),
                                  QStringLiteral("trackerPage:%1").arg(id)));
            // The page can stand still before its map is there, so the map is awaited separately
            // before the texts are measured.
            ASSERT_TRUE(render_support::waitUntilShown(view.window, QStringLiteral("trackerMap")));
            expectWholeTexts(view.window,
                             QStringLiteral("campaign-tracker-%1-phone-%2").arg(state.state, language));
            // The resumed recording of the tracking campaign ends here.
            awaitTask(world.recorder()->pause(id));
        }
        // The router admits only campaigns on the device: one that goes
        // while its page shows.
        const qint64 gone = world.adulticide(QStringLiteral("Zanzare"));
        // The row must still exist here, or the router would not admit the page. Only once the
        // page stands is the row deleted under it, which makes the message appear.
        ASSERT_TRUE(view.open(QStringLiteral("/technician/adulticide/%1").arg(gone),
                              QStringLiteral("trackerPage:%1").arg(gone)));
        const AdulticideCampaignsTable t;
        awaitTask(world.database->deleteWhere(t, t.id.equals(gone)));
        ASSERT_TRUE(render_support::waitUntilShown(view.window, QStringLiteral("trackerMessage")));
        expectWholeTexts(view.window, QStringLiteral("campaign-tracker-notfound-phone-%1").arg(language));
    }
}

// The empty list has to be pictured before any campaign is written to this world, so the order of
// the steps below matters.
TEST_F(CampaignScreensRenderTest, TheLarvicideScreenOpenAndClosedAndTheListFilledAndEmpty)
{
    for (const QString &language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        CampaignScreensWorld world(language);
        {
            // The inner block destroys this view before campaigns are written and before the
            // message capture starts; the filled list below gets a window of its own.
            CampaignPagesView view(world, kPhone);
            ASSERT_TRUE(view.open(QStringLiteral("/technician"), QStringLiteral("listPage")));
            ASSERT_TRUE(render_support::waitUntilShown(view.window, QStringLiteral("larvicideHeading")));
            expectWholeTexts(view.window, QStringLiteral("campaign-list-empty-phone-%1").arg(language));
        }

        const qint64 open = world.larvicide(QStringLiteral("Tombini quartiere Isola"));
        const qint64 closed = world.larvicide(QStringLiteral("Caditoie via Padova"));
        const LarvicidePointsTable points;
        // Five treated and two untreated points, so both kinds of marker appear on the map.
        const bool treated[] = {true, true, false, true, true, false, true};
        for (qint64 campaign : {open, closed}) {
            // The remainder by 4 and the halving keep the seven points apart: i = 0 and i = 4
            // share a latitude, but their longitudes differ by 0.0010 degrees.
            for (int i = 0; i < 7; ++i) {
                LarvicidePoint point;
                point.id = SyncId::next();
                point.campaignId = campaign;
                point.latitude = 45.4850 + 0.0006 * (i % 4);
                point.longitude = 9.1880 + 0.0005 * (i / 2);
                point.treated = treated[i];
                point.recordedAt = world.clock.now().addSecs(60 * i);
                awaitTask(world.database->insert(point));
            }
        }
        // Closing goes through the app's repository, not through a status written into the row.
        // The points are already stored by then.
        awaitTask(world.container->read(larvicideRepositoryProvider)->closeCampaign(closed));
        world.adulticide(QStringLiteral("Zanzare Parco Sempione"), CampaignTrackingStatus::completed);
        world.adulticide(QStringLiteral("Zanzare giardini pubblici e scuole del municipio 2"),
                         CampaignTrackingStatus::notStarted);

        // Must exist before the view does, so that warnings given while the window loads are
        // captured as well.
        const MessageCapture messages;
        CampaignPagesView view(world, kPhone);
        ASSERT_TRUE(view.open(QStringLiteral("/technician"), QStringLiteral("listPage")));
        // A tile of one campaign is awaited, because the list page itself also shows when it has
        // no rows.
        ASSERT_TRUE(
            render_support::waitUntilShown(view.window, QStringLiteral("campaignTile:%1").arg(closed)));
        expectWholeTexts(view.window, QStringLiteral("campaign-list-filled-phone-%1").arg(language));
        // The tiles size their status pills without a binding loop.
        EXPECT_EQ(messages.qmlWarnings(), QStringList());

        // Both pages open in the window that showed the list. The treated button is awaited on the
        // closed campaign's page too.
        for (const auto &[id, name] :
             {std::pair{open, QStringLiteral("open")}, std::pair{closed, QStringLiteral("closed")}}) {
            ASSERT_TRUE(view.open(QStringLiteral("/technician/larvicide/%1").arg(id),
                                  QStringLiteral("larvicidePage:%1").arg(id)));
            ASSERT_TRUE(render_support::waitUntilShown(view.window, QStringLiteral("treatedButton")));
            expectWholeTexts(view.window,
                             QStringLiteral("campaign-larvicide-%1-phone-%2").arg(name, language));
        }
    }
}

} // namespace
