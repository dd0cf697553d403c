// The larvicide screen and the campaigns list driven in a Qt Quick window:
// three treated and one untreated drain give 3 and 1 and markers 1 to 4 in
// that order; with the location permission refused nothing is recorded and
// only the location message shows; closing asks, shows campaignClosedSnack
// and returns to the list, and the reopened campaign has its buttons and its
// close action disabled. The list shows only the technician's campaigns,
// each part's empty hint, opens a tile's page, and a pull runs the sync.
#include "campaign_screens_window.h"

#include "core/map/schematic_points_map_view_model.h"

#include <QQuickStyle>

#include <gtest/gtest.h>

using namespace campaign_screens_testing;
using namespace render_support;

namespace {

// Each test gets a new world, seeds its rows and location answers, then calls showList, which
// builds the view. Checks read both the items on screen and the database, so a test sees what was
// shown and what was stored.
class LarvicideAndListQuickTest : public ::testing::Test {
protected:
    // The style has to be chosen before any Qt Quick Controls are loaded, so it is set once ahead
    // of the first window.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void TearDown() override
    {
        // The view is built on the world and has to go first. The errors are read in between, so
        // those raised while the view closes count as well.
        view.reset();
        EXPECT_TRUE(world->uncaughtErrors.isEmpty())
            << world->uncaughtErrors.join(QLatin1Char('\n')).toStdString();
        world.reset();
    }
    // Call it after seeding the rows and before any other helper, since view is empty until then.
    void showList()
    {
        view.emplace(*world, QSize(390, 844));
        ASSERT_TRUE(view->open(QStringLiteral("/technician"), QStringLiteral("listPage")));
        ASSERT_TRUE(waitUntilShown(view->window, QStringLiteral("larvicideHeading")));
    }
    QString larvicidePage(qint64 id) const { return QStringLiteral("larvicidePage:%1").arg(id); }
    // Relies on showList having run. The list below this page is also where closing a campaign
    // leads back to.
    void openLarvicide(qint64 id)
    {
        ASSERT_TRUE(view->open(QStringLiteral("/technician/larvicide/%1").arg(id), larvicidePage(id), true));
        ASSERT_TRUE(waitUntilShown(view->window, QStringLiteral("treatedButton")));
    }
    void pressRecord(const QString &button)
    {
        QQuickItem *found = view->item(button);
        ASSERT_TRUE(found);
        // Aims at the circle inside the button, so the click lands on it wherever it sits within
        // the button's area.
        click(view->window, found->findChild<QQuickItem *>(QStringLiteral("glossyCircle")));
    }
    // A missing chip or value gives an empty string, so a comparison with "0" fails instead of
    // crashing.
    QString counter(const QString &name) const
    {
        QQuickItem *chip = view->item(name);
        QQuickItem *value = chip ? findItem(chip, QStringLiteral("counterValue")) : nullptr;
        return value ? value->property("text").toString() : QString();
    }

    // Held by pointer so that TearDown can destroy it at a chosen moment, after the view.
    std::unique_ptr<CampaignScreensWorld> world = std::make_unique<CampaignScreensWorld>();
    std::optional<CampaignPagesView> view;
};

TEST_F(LarvicideAndListQuickTest, ThreeTreatedAndOneUntreatedGiveTheCountersAndNumberedMarkers)
{
    const qint64 id = world->larvicide(QStringLiteral("Tombini via Roma"));
    showList();
    openLarvicide(id);
    EXPECT_EQ(counter(QStringLiteral("treatedCounter")), QStringLiteral("0"));
    EXPECT_EQ(counter(QStringLiteral("notTreatedCounter")), QStringLiteral("0"));

    const QList<bool> presses{true, false, true, true};
    for (int i = 0; i < presses.size(); ++i) {
        // Set before the press so that each point gets its own place: the third press, i = 2, is
        // recorded at latitude 45.462.
        world->location->position = FakeLocationService::at(45.46 + 0.001 * i, 9.19);
        pressRecord(presses[i] ? QStringLiteral("treatedButton") : QStringLiteral("notTreatedButton"));
        // The row must be stored before the position changes for the next press; otherwise points
        // could take the wrong place or order.
        ASSERT_TRUE(QTest::qWaitFor([&] { return world->points(id).size() == i + 1; }));
    }
    // The screen follows the database with a delay, so the counter is polled. Presses 0, 2 and 3
    // are treated and press 1 is not, hence 3 and 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter(QStringLiteral("treatedCounter")) == QStringLiteral("3"); }));
    EXPECT_EQ(counter(QStringLiteral("notTreatedCounter")), QStringLiteral("1"));

    auto *map = view->item(QStringLiteral("larvicideMap"))->property("viewModel").value<SchematicPointsMapViewModel *>();
    ASSERT_TRUE(map);
    const QVariantList markers = map->numberedMarkers();
    ASSERT_EQ(markers.size(), 4);
    // The tolerance is far below the 0.001 degree step between points, so two swapped markers
    // would fail. Marker 2, from the one untreated press, is the only one expected in the
    // untreated colour.
    for (int i = 0; i < markers.size(); ++i) {
        const QVariantMap marker = markers[i].toMap();
        EXPECT_EQ(marker.value(QStringLiteral("number")).toInt(), i + 1);
        EXPECT_NEAR(marker.value(QStringLiteral("latitude")).toDouble(), 45.46 + 0.001 * i, 1e-9);
        EXPECT_EQ(marker.value(QStringLiteral("color")).value<QColor>(),
                  presses[i] ? campaign_map::treatedColor : campaign_map::untreatedColor);
    }
    // Recording a point is silent when it succeeds.
    EXPECT_TRUE(view->snackBars.isEmpty());
}

TEST_F(LarvicideAndListQuickTest, WithThePermissionRefusedNothingIsRecordedAndOnlyTheMessageShows)
{
    const qint64 id = world->larvicide(QStringLiteral("Tombini"));
    // The permission starts as denied and the request is answered with deniedForever. The message
    // expected below is the one for the answer, so the test also shows that the question was
    // asked.
    world->location->permission = LocationPermission::denied;
    world->location->requestAnswers = {LocationPermission::deniedForever};
    showList();
    openLarvicide(id);
    pressRecord(QStringLiteral("treatedButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->snackBars.isEmpty(); }));
    // The first message has arrived; this pause gives a second one, or a late row, time to appear
    // before they are counted.
    QTest::qWait(100);
    EXPECT_EQ(view->snackBars.size(), 1);
    EXPECT_TRUE(view->snackBars.first().contains(world->texts().gpsPermissionDeniedForever()));
    EXPECT_TRUE(world->points(id).isEmpty());
    // The refusal has to stop the work before a position is even asked for.
    EXPECT_EQ(world->location->positionRequests, 0);
}

TEST_F(LarvicideAndListQuickTest, CloseAsksShowsTheSnackReturnsAndTheReopenedCampaignIsReadOnly)
{
    const qint64 id = world->larvicide(QStringLiteral("Tombini"));
    showList();
    openLarvicide(id);
    pressRecord(QStringLiteral("treatedButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world->points(id).size() == 1; }));

    click(view->window, view->item(QStringLiteral("closeCampaignAction")));
    // A Qt Quick dialog is a popup and not an item, so it is looked up as a QObject child of the
    // page.
    QObject *dialog = view->currentPage()->findChild<QObject *>(QStringLiteral("closeCampaignDialog"));
    ASSERT_TRUE(dialog);
    // The opened property turns true once the opening transition is over, so the dialog is not
    // accepted halfway.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }));
    // Accepts by method name, which keeps the test independent of the dialog's button texts and
    // layout.
    QMetaObject::invokeMethod(dialog, "accept");

    ASSERT_TRUE(view->waitForPage(QStringLiteral("listPage")));
    // Compares the whole list, so the point recorded earlier must not have left a message of its
    // own.
    EXPECT_EQ(view->snackBars, QStringList{world->texts().campaignClosedSnack()});
    const LarvicideCampaignsTable t;
    // Reads the stored row rather than the screen: closing sets the completion time and also puts
    // the campaign up for approval.
    const LarvicideCampaign closed = awaitTask(world->database->select(t).where(t.id.equals(id)).getSingle());
    EXPECT_TRUE(closed.completedAt.has_value());
    EXPECT_EQ(closed.approvalStatus, ReportApprovalStatus::pendingApproval);

    openLarvicide(id);
    EXPECT_FALSE(view->item(QStringLiteral("treatedButton"))->isEnabled());
    EXPECT_FALSE(view->item(QStringLiteral("notTreatedButton"))->isEnabled());
    EXPECT_FALSE(view->item(QStringLiteral("closeCampaignAction"))->isEnabled());
    EXPECT_EQ(counter(QStringLiteral("treatedCounter")), QStringLiteral("1"));
    // The click is sent although the button is disabled. After the pause the count must still be
    // 1, which shows that the disabled state really blocks recording.
    pressRecord(QStringLiteral("notTreatedButton"));
    QTest::qWait(100);
    EXPECT_EQ(world->points(id).size(), 1);
}

TEST_F(LarvicideAndListQuickTest, TheListShowsOnlyTheTechniciansCampaignsAndATileOpensItsRoute)
{
    const qint64 mine = world->adulticide(QStringLiteral("Zanzare Parco"));
    // Differs from the first campaign in its technician, so its absence from the list can be put
    // down to that filter.
    const qint64 others = world->adulticide(QStringLiteral("Di un altro"), CampaignTrackingStatus::notStarted, {},
                                            QStringLiteral("Marco Bianchi"));
    const qint64 drains = world->larvicide(QStringLiteral("Tombini"));
    const qint64 otherDrains = world->larvicide(QStringLiteral("Tombini altrui"), QStringLiteral("Marco Bianchi"));
    showList();
    // The absence checks below mean something only once the list is filled; on a list still
    // loading they would pass for the wrong reason.
    ASSERT_TRUE(waitUntilShown(view->window, QStringLiteral("campaignTile:%1").arg(mine)));
    EXPECT_TRUE(view->item(QStringLiteral("campaignTile:%1").arg(drains)));
    EXPECT_FALSE(view->item(QStringLiteral("campaignTile:%1").arg(others)));
    EXPECT_FALSE(view->item(QStringLiteral("campaignTile:%1").arg(otherDrains)));

    click(view->window, view->item(QStringLiteral("campaignTile:%1").arg(mine)));
    ASSERT_TRUE(view->waitForPage(QStringLiteral("trackerPage:%1").arg(mine)));
    // Two pages, the list and the tracker on top of it: the tile adds a page and does not replace
    // the list, so pop can return to it.
    EXPECT_EQ(view->depth(), 2);
    view->router->pop();
    ASSERT_TRUE(view->waitForPage(QStringLiteral("listPage")));
    click(view->window, view->item(QStringLiteral("campaignTile:%1").arg(drains)));
    ASSERT_TRUE(view->waitForPage(larvicidePage(drains)));
}

TEST_F(LarvicideAndListQuickTest, AnEmptyListShowsBothHintsAndCanStillBePulled)
{
    showList();
    auto *model = view->viewModelOf<TechnicianCampaignsViewModel>(QStringLiteral("technicianCampaignsScreen"));
    ASSERT_TRUE(model);
    // Both parts have to finish loading first, since the hints belong to the empty state.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return model->adulticideState() == QStringLiteral("empty") && model->larvicideState() == QStringLiteral("empty");
    }));
    // Both parts have an item named emptyHint, so each search starts from its own part.
    QQuickItem *adulticide = findItem(view->item(QStringLiteral("adulticidePart")), QStringLiteral("emptyHint"));
    ASSERT_TRUE(adulticide);
    EXPECT_TRUE(adulticide->isVisible());
    EXPECT_EQ(adulticide->property("text").toString(), world->texts().campaignNoneAdulticideAssigned());
    EXPECT_TRUE(findItem(view->item(QStringLiteral("larvicidePart")), QStringLiteral("emptyHint"))->isVisible());

    // A refresh could start and end between two polls, so the signal sets a flag that stays true
    // once refreshing has been seen.
    bool sawRefreshing = false;
    QObject::connect(model, &TechnicianCampaignsViewModel::refreshingChanged, model,
                     [&] { sawRefreshing = sawRefreshing || model->refreshing(); });
    QQuickItem *list = view->item(QStringLiteral("campaignsList"));
    // Mouse events use window coordinates, so the point in the middle of the list, 40 pixels below
    // its top, is mapped to the scene.
    const QPoint from = list->mapToScene(QPointF(list->width() / 2, 40)).toPoint();
    QTest::mousePress(view->window, Qt::LeftButton, {}, from);
    // Twelve moves of 25 pixels, 16 ms apart, make a drag of 300 pixels that the list can follow
    // as a pull. The release is at the same 300, so it adds no movement.
    for (int step = 1; step <= 12; ++step) {
        QTest::mouseMove(view->window, from + QPoint(0, 25 * step), 16);
    }
    QTest::mouseRelease(view->window, Qt::LeftButton, {}, from + QPoint(0, 300), 16);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sawRefreshing; }));
    // The backend is out of reach: the sync ends and the list stays.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->refreshing(); }, 15000));
    // A sync that fails must not turn the empty part into another state.
    EXPECT_EQ(model->adulticideState(), QStringLiteral("empty"));
}

} // namespace
