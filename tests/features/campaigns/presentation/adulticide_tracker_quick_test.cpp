// The adulticide tracker driven in a Qt Quick window over the fake location
// and foreground service: Start, Pause and Resume, leaving the page while
// fixes arrive and coming back, Stop from the page and from the
// notification with no tracker open, the location service off at Start, a
// Stop during a Resume's position request, the campaign deleted while
// recording, and one recording per process; what the screen says while
// Start waits for a position and when there is none.
#include "campaign_screens_window.h"

#include "core/utils/geo_distance.h"

#include "support/text_layout_check.h"

#include <QQuickStyle>

#include <gtest/gtest.h>

using namespace campaign_screens_testing;
using namespace render_support;

namespace {

// Points about 150 m apart, north of the start.
GeoPoint step(int n)
{
    // A degree of latitude is about 111 km, so 0.00135 degrees is about 150 m and step(3) lies
    // about 450 m from step(0). The longitude is fixed, which puts all steps on one line.
    return GeoPoint{45.4642 + 0.00135 * n, 9.1900};
}

// The opacity the item is drawn with: its own times its ancestors'.
double effectiveOpacity(QQuickItem *item)
{
    // An item's own opacity stays 1.0 while its page fades in. With a page at 0.5 the product is
    // 0.5, which tells that the transition still runs.
    double opacity = 1.0;
    for (; item; item = item->parentItem()) {
        opacity *= item->opacity();
    }
    return opacity;
}

// Holds a world with the database, the recorder and the fake services, and optionally a window
// over it. Tests either press buttons in the window or call the recorder directly, then read the
// outcome from the stored rows and the fakes.
class TrackerQuickTest : public ::testing::Test {
protected:
    // Qt Quick Controls takes its style when it is first loaded, so it has to be set before a test
    // opens a window.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void TearDown() override
    {
        // The view was built on a reference to the world, so it goes first. The errors are read in
        // between, after the pages are gone and while the world still exists; any uncaught error
        // fails the test.
        view.reset();
        EXPECT_TRUE(world->uncaughtErrors.isEmpty())
            << world->uncaughtErrors.join(QLatin1Char('\n')).toStdString();
        world.reset();
    }

    QString trackerPage(qint64 id) const { return QStringLiteral("trackerPage:%1").arg(id); }
    // The list, then the tracker pushed over it.
    void openTracker(qint64 id)
    {
        view.emplace(*world, QSize(390, 844));
        ASSERT_TRUE(view->open(QStringLiteral("/technician"), QStringLiteral("listPage")));
        // The list stays underneath, which is what lets a later pop() return to listPage.
        ASSERT_TRUE(view->open(QStringLiteral("/technician/adulticide/%1").arg(id), trackerPage(id), true));
    }
    // Waits until the button exists, is visible and is fully opaque, since a click during a page
    // transition could miss it. The click goes to the round child inside the named item.
    void press(const QString &button)
    {
        QQuickItem *found = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                found = view->item(button);
                // The exact comparison works because a product of 1.0 factors is exactly 1.0; any
                // ancestor still fading keeps the wait going.
                return found && found->isVisible() && effectiveOpacity(found) == 1.0;
            },
            5000))
            << button.toStdString();
        click(view->window, found->findChild<QQuickItem *>(QStringLiteral("glossyCircle")));
    }
    // Waits for the stored status and for the recorder to be idle. The row can already hold the
    // new status while the action is unfinished, and checks on the service or the stream would
    // then race with it.
    bool waitForStatus(qint64 id, CampaignTrackingStatus status)
    {
        return QTest::qWaitFor(
            [&] {
                const auto row = world->adulticideRow(id);
                return row && row->trackingStatus == status && world->recorder()->action() ==
                                                                    AdulticideRouteRecorder::Action::none;
            },
            5000);
    }
    // Compares for equality, so one point too many also times out instead of passing.
    bool waitForPoints(qint64 id, int count)
    {
        return QTest::qWaitFor([&] { return world->path(id).size() == count; }, 5000);
    }
    // A fatal assertion in a helper leaves the helper and not the test, so the test goes on after
    // a failed feed and its next wait reports the missing point.
    void feed(int n) { ASSERT_TRUE(world->feed(step(n).latitude, step(n).longitude)); }
    // Builds the expected notification from the same texts as the world, so the tests need no copy
    // of the wording.
    QString status(const QString &name, int count) const
    {
        return GpsNotificationTexts::from(world->texts()).status(name, count);
    }

    // Held by pointer so that TearDown can destroy it at a chosen moment. Declared before view, it
    // would also outlive the view without TearDown.
    std::unique_ptr<CampaignScreensWorld> world = std::make_unique<CampaignScreensWorld>();
    std::optional<CampaignPagesView> view;
};

TEST_F(TrackerQuickTest, StartRecordsTheFirstFixStartsTheServiceAndUpdatesTheNotificationPerFix)
{
    const qint64 id = world->adulticide(QStringLiteral("Zanzare Parco Nord"));
    // This position answers the single request that Start makes; later fixes come through the
    // stream by feed().
    world->location->position = FakeLocationService::at(step(0).latitude, step(0).longitude);
    openTracker(id);

    press(QStringLiteral("startButton"));
    ASSERT_TRUE(waitForStatus(id, CampaignTrackingStatus::tracking));
    const AdulticideCampaign started = *world->adulticideRow(id);
    EXPECT_TRUE(started.startedAt.has_value());
    // No fix has been fed yet, so this one point is the answer to Start's request.
    ASSERT_EQ(world->path(id).size(), 1);
    EXPECT_EQ(world->path(id).first().point, step(0));
    EXPECT_TRUE(world->service.running);
    // The service starts with the bare campaign name. The text with the count appears with the
    // first streamed fix.
    EXPECT_EQ(world->service.text, QStringLiteral("Zanzare Parco Nord"));
    EXPECT_EQ(world->location->streamsStarted, 1);

    // Each round waits for the row and the notification before the next fix, so no intermediate
    // count can be skipped. Fix n makes n + 1 points because Start stored one: 2, 3 and 4.
    for (int n = 1; n <= 3; ++n) {
        feed(n);
        ASSERT_TRUE(waitForPoints(id, n + 1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return world->service.text == status(QStringLiteral("Zanzare Parco Nord"), n + 1); }));
    }
    EXPECT_EQ(world->recorder()->pointCount(), 4);
    EXPECT_TRUE(waitUntilShown(view->window, QStringLiteral("pauseButton")));
    EXPECT_EQ(view->item(QStringLiteral("trackerStatus"))->property("text").toString(),
              world->texts().trackingInProgress());
}

TEST_F(TrackerQuickTest, PauseAndResumeKeepStartedAtBeginWithTheResumeFixAndJoinTheLength)
{
    const qint64 id = world->adulticide(QStringLiteral("Zanzare"));
    world->location->position = FakeLocationService::at(step(0).latitude, step(0).longitude);
    openTracker(id);
    press(QStringLiteral("startButton"));
    ASSERT_TRUE(waitForStatus(id, CampaignTrackingStatus::tracking));
    feed(1);
    ASSERT_TRUE(waitForPoints(id, 2));
    // Read before the pause, to show afterwards that resuming did not write a new start time.
    const QDateTime startedAt = *world->adulticideRow(id)->startedAt;

    press(QStringLiteral("pauseButton"));
    ASSERT_TRUE(waitForStatus(id, CampaignTrackingStatus::paused));
    EXPECT_FALSE(world->service.running);
    // A pause lets go of the position stream and not just of the service, so the resume below has
    // to open a second one.
    EXPECT_TRUE(world->location->lastStream.isNull());

    // Moves the clock by a minute; without this a start time rewritten on resume could equal the
    // old one and go unnoticed.
    world->clock.advanceMs(60000);
    world->location->position = FakeLocationService::at(step(3).latitude, step(3).longitude);
    press(QStringLiteral("resumeButton"));
    ASSERT_TRUE(waitForStatus(id, CampaignTrackingStatus::tracking));
    ASSERT_TRUE(waitForPoints(id, 3));
    const AdulticideCampaign resumed = *world->adulticideRow(id);
    EXPECT_EQ(resumed.startedAt, startedAt);
    EXPECT_EQ(world->path(id).last().point, step(3));
    // About 150 m up to the pause plus about 300 m from the last point to the resume fix. The
    // stretch covered while paused therefore counts towards the length.
    EXPECT_NEAR(resumed.lengthMeters, haversineMeters(step(0), step(1)) + haversineMeters(step(1), step(3)), 0.01);
    EXPECT_TRUE(world->service.running);
    EXPECT_EQ(world->location->streamsStarted, 2);
}

TEST_F(TrackerQuickTest, LeavingWhileFixesArriveKeepsRecordingAndComingBackContinuesTheCount)
{
    const qint64 id = world->adulticide(QStringLiteral("Zanzare"));
    openTracker(id);
    press(QStringLiteral("startButton"));
    ASSERT_TRUE(waitForStatus(id, CampaignTrackingStatus::tracking));
    feed(1);

    // Leaves the tracker with the recording running. The next two fixes arrive while the list is
    // on screen.
    view->router->pop();
    ASSERT_TRUE(view->waitForPage(QStringLiteral("listPage")));
    feed(2);
    feed(3);
    // One point from Start and three fed fixes, two of them after the page was left.
    ASSERT_TRUE(waitForPoints(id, 4));
    EXPECT_TRUE(world->service.running);
    EXPECT_EQ(world->adulticideRow(id)->trackingStatus, CampaignTrackingStatus::tracking);

    ASSERT_TRUE(view->open(QStringLiteral("/technician/adulticide/%1").arg(id), trackerPage(id), true));
    feed(4);
    ASSERT_TRUE(waitForPoints(id, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world->service.text == status(QStringLiteral("Zanzare"), 5); }));
    // Still one stream: the reopened page joined the running recording. A second stream would
    // store later fixes twice.
    EXPECT_EQ(world->location->streamsStarted, 1);
    EXPECT_EQ(world->recorder()->pointCount(), 5);
    // The page's path follows the stored one through its watch.
    const auto *tracker = view->viewModelOf<TechnicianAdulticideTrackerViewModel>(QStringLiteral("adulticideTracker"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tracker->technicianPoints().size() == 5; }))
        << tracker->technicianPoints().size();
}

TEST_F(TrackerQuickTest, StopFromThePageSavesAndGoesHomeAndFromTheNotificationWorksWithNoTrackerOpen)
{
    const qint64 fromPage = world->adulticide(QStringLiteral("Dal telefono"));
    openTracker(fromPage);
    press(QStringLiteral("startButton"));
    ASSERT_TRUE(waitForStatus(fromPage, CampaignTrackingStatus::tracking));
    feed(1);
    // Pressed without waiting for the fix just fed, so the stop itself has to let that append
    // finish. The path below must still hold 2 points.
    press(QStringLiteral("stopButton"));
    ASSERT_TRUE(waitForStatus(fromPage, CampaignTrackingStatus::completed));
    EXPECT_EQ(world->path(fromPage).size(), 2);
    EXPECT_EQ(world->adulticideRow(fromPage)->approvalStatus, ReportApprovalStatus::pendingApproval);
    EXPECT_TRUE(view->waitForPage(QStringLiteral("listPage")));
    EXPECT_EQ(view->snackBars, QStringList{world->texts().campaignRouteSavedSnack()});

    const qint64 fromNotification = world->adulticide(QStringLiteral("Dalla notifica"));
    ASSERT_TRUE(
        view->open(QStringLiteral("/technician/adulticide/%1").arg(fromNotification), trackerPage(fromNotification), true));
    press(QStringLiteral("startButton"));
    ASSERT_TRUE(waitForStatus(fromNotification, CampaignTrackingStatus::tracking));
    // The tracker is closed before the notification button is used, so nothing on a tracker page
    // can be what handles the stop.
    view->router->pop();
    ASSERT_TRUE(view->waitForPage(QStringLiteral("listPage")));
    feed(1);
    ASSERT_TRUE(waitForPoints(fromNotification, 2));

    world->service.pressButton(GpsForegroundService::stopTrackingId);
    ASSERT_TRUE(waitForStatus(fromNotification, CampaignTrackingStatus::completed));
    EXPECT_EQ(world->path(fromNotification).size(), 2);
    EXPECT_FALSE(world->service.running);
    // The list still contains the message of the first stop, so a total of 2 means that the second
    // stop showed exactly one.
    EXPECT_EQ(view->snackBars.size(), 2);
    EXPECT_EQ(view->snackBars.last(), world->texts().campaignRouteSavedSnack());
    // Just the list is left on the stack: a stop from the notification must neither open a page
    // nor add another list.
    EXPECT_EQ(view->depth(), 1);
}

TEST_F(TrackerQuickTest, LocationServiceOffAtStartShowsTheMessageAndChangesNothing)
{
    const qint64 id = world->adulticide(QStringLiteral("Zanzare"));
    world->location->enabled = false;
    openTracker(id);
    press(QStringLiteral("startButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->snackBars.isEmpty(); }));
    EXPECT_TRUE(view->snackBars.first().contains(world->texts().gpsServiceDisabled()))
        << view->snackBars.first().toStdString();
    // The message may come before the start has fully ended. The pause gives a start that wrongly
    // went on time to change the row or open a stream.
    QTest::qWait(100);
    EXPECT_EQ(world->adulticideRow(id)->trackingStatus, CampaignTrackingStatus::notStarted);
    EXPECT_FALSE(world->service.running);
    EXPECT_EQ(world->location->streamsStarted, 0);
    EXPECT_TRUE(world->path(id).isEmpty());
}

// The view model's position state through a Start: waiting while the
// position is asked for, then nothing to say, or no position with the
// reason the snack bar gave; each with what to do.
TEST_F(TrackerQuickTest, StartTellsWhileItWaitsForAPositionAndWhenThereIsNone)
{
    const AppLocalizations &texts = world->texts();
    // One outcome of a Start: what the location service offers, and the state, text and hint the
    // view model must end with.
    struct Case {
        const char *name;
        bool serviceOn;
        std::optional<DevicePosition> position;
        QString state;
        QString text;
        QString hint;
    };
    // A fix ends in "none" with empty texts. The other two end in the same state and differ in the
    // reason inside the text: location switched off, or the "no fix" error of the request.
    const QList<Case> cases = {
        {"a fix", true, FakeLocationService::at(step(0).latitude, step(0).longitude), "none", {}, {}},
        {"location off", false, std::nullopt, "unavailable",
         texts.campaignPositionUnavailable(texts.gpsServiceDisabled()), texts.campaignPositionUnavailableHint()},
        {"the request fails", true, std::nullopt, "unavailable", texts.campaignPositionUnavailable(QStringLiteral("no fix")),
         texts.campaignPositionUnavailableHint()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = world->adulticide(QString::fromLatin1(c.name));
        world->location->enabled = c.serviceOn;
        world->location->position = c.position;
        // Holds the request open until release(), so the waiting state can be observed. With
        // location off there is no waiting phase to hold.
        world->location->positionHangs = c.serviceOn;
        // Declared before the tracker that receives its address, so it is destroyed after it.
        QObject page;
        TechnicianAdulticideTrackerViewModel tracker(*world->container, world->localizer, id, &page);
        EXPECT_EQ(tracker.positionState(), QStringLiteral("none"));
        EXPECT_EQ(tracker.positionText(), QString());

        tracker.start();
        if (c.serviceOn) {
            // A count above zero means this case's own request, because each round ends by
            // installing a new fake with fresh counters.
            ASSERT_TRUE(QTest::qWaitFor([&] { return world->location->positionRequests > 0; }));
            EXPECT_EQ(tracker.positionState(), QStringLiteral("waiting"));
            EXPECT_EQ(tracker.positionText(), texts.campaignPositionWaiting());
            EXPECT_EQ(tracker.positionHint(), texts.campaignPositionWaitingHint());
            world->location->release();
        }
        // Waits for busy() as well, so that the start has ended before the row is checked and the
        // fake is exchanged.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tracker.positionState() == c.state && !tracker.busy(); }));
        EXPECT_EQ(tracker.positionText(), c.text);
        EXPECT_EQ(tracker.positionHint(), c.hint);
        if (c.position) {
            ASSERT_TRUE(waitForStatus(id, CampaignTrackingStatus::tracking));
            // There is one recorder for the whole world. Left running, this recording would still
            // be active when the next case starts.
            awaitTask(world->recorder()->stop(id));
        } else {
            EXPECT_EQ(world->adulticideRow(id)->trackingStatus, CampaignTrackingStatus::notStarted);
        }
        // The fake is replaced in two places: the world's pointer, which the test sets up and
        // reads, and the provider, from which the app's code takes its service. Updating one alone
        // would leave them on different objects.
        world->location = std::make_shared<FakeLocationService>();
        world->container->notifier(locationServiceProvider).setState(world->location);
    }
}

// The real screen shows the same under its map, in the page's language.
TEST_F(TrackerQuickTest, TheScreenShowsThePositionStateAndWhatToDo)
{
    const qint64 id = world->adulticide(QStringLiteral("Zanzare"));
    world->location->positionHangs = true;
    world->location->position = std::nullopt;
    // The text of this error must reach the banner, as the reason inside the "unavailable"
    // message.
    world->location->positionError = QStringLiteral("position source error 0");
    openTracker(id);
    EXPECT_FALSE(view->item(QStringLiteral("trackerPosition"))->isVisible());

    press(QStringLiteral("startButton"));
    // The pointer is kept for the rest of the test: the banner changes its text and visibility but
    // stays the same item.
    QQuickItem *banner = waitUntilShown(view->window, QStringLiteral("trackerPosition"));
    ASSERT_TRUE(banner);
    EXPECT_EQ(textOf(view->window, QStringLiteral("trackerPositionText")), world->texts().campaignPositionWaiting());
    EXPECT_EQ(textOf(view->window, QStringLiteral("trackerPositionHint")),
              world->texts().campaignPositionWaitingHint());
    EXPECT_TRUE(view->item(QStringLiteral("trackerPositionWaiting"))->isVisible());

    world->location->release();
    const QString unavailable = world->texts().campaignPositionUnavailable(QStringLiteral("position source error 0"));
    // The banner is already visible, so the wait is for its text to change and not for it to
    // appear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return textOf(view->window, QStringLiteral("trackerPositionText")) == unavailable; }));
    EXPECT_EQ(textOf(view->window, QStringLiteral("trackerPositionHint")),
              world->texts().campaignPositionUnavailableHint());
    EXPECT_FALSE(view->item(QStringLiteral("trackerPositionWaiting"))->isVisible());
    EXPECT_TRUE(banner->isVisible());
    // The layout is measured after movement has ended; positions taken halfway through could
    // report overlaps that do not last.
    ASSERT_TRUE(waitUntilSettled(view->window));
    const QStringList problems = textLayoutProblems(banner);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(world->adulticideRow(id)->trackingStatus, CampaignTrackingStatus::notStarted);

    // A second Start that finds a position clears it.
    world->location->position = FakeLocationService::at(step(0).latitude, step(0).longitude);
    press(QStringLiteral("startButton"));
    ASSERT_TRUE(waitForStatus(id, CampaignTrackingStatus::tracking));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !banner->isVisible(); }));
}

TEST_F(TrackerQuickTest, AStopDuringAResumesPositionRequestStaysCompleted)
{
    const TimedGeoPoint first{step(0), world->clock.now(), std::nullopt};
    // Stored as paused with one point, so the tracker offers Resume at once and no earlier start
    // adds to the counters.
    const qint64 id = world->adulticide(QStringLiteral("Zanzare"), CampaignTrackingStatus::paused, {first});
    world->location->positionHangs = true;
    openTracker(id);

    press(QStringLiteral("resumeButton"));
    // Makes sure the request is out and unanswered, so that the stop falls inside the resume and
    // not before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world->location->positionRequests == 1; }));
    // The row is still paused while the resume waits for its position, so the screen shows the
    // stop button of the paused state and not "stopButton".
    press(QStringLiteral("stopPausedButton"));
    // This wait also needs the recorder to be idle, so the stop must complete although the
    // position request is still hanging.
    ASSERT_TRUE(waitForStatus(id, CampaignTrackingStatus::completed));

    world->location->release();
    // Lets the late answer arrive and do its harm, if any: it must not append a second point, open
    // a stream or turn the status back to tracking.
    QTest::qWait(200);
    EXPECT_EQ(world->adulticideRow(id)->trackingStatus, CampaignTrackingStatus::completed);
    EXPECT_EQ(world->path(id).size(), 1);
    EXPECT_EQ(world->location->streamsStarted, 0);
    EXPECT_FALSE(world->service.running);
}

TEST_F(TrackerQuickTest, ACampaignStoredAsTrackingResumesOnceWithoutANewPoint)
{
    const TimedGeoPoint first{step(0), world->clock.now(), std::nullopt};
    const TimedGeoPoint second{step(1), world->clock.now(), std::nullopt};
    const qint64 id =
        world->adulticide(QStringLiteral("Ripresa"), CampaignTrackingStatus::tracking, {first, second});
    // No button is pressed: opening the tracker of a campaign stored as tracking is enough to take
    // up its recording again.
    openTracker(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return world->recorder()->isRecording(id); }));
    EXPECT_EQ(world->path(id).size(), 2);
    // The recorder starts counting from the two stored points, so the next fix is the third and
    // the notification count does not begin again at one.
    EXPECT_EQ(world->recorder()->pointCount(), 2);
    EXPECT_TRUE(world->service.running);
    feed(2);
    ASSERT_TRUE(waitForPoints(id, 3));
    EXPECT_EQ(world->location->streamsStarted, 1);
    // Taking the recording up again relies on the stream alone. A position request would have
    // added a point at the moment of opening.
    EXPECT_EQ(world->location->positionRequests, 0);
}

TEST_F(TrackerQuickTest, DeletingTheCampaignWhileRecordingStopsTheRecorderQuietly)
{
    const qint64 id = world->adulticide(QStringLiteral("Zanzare"));
    openTracker(id);
    press(QStringLiteral("startButton"));
    ASSERT_TRUE(waitForStatus(id, CampaignTrackingStatus::tracking));
    // With the tracker closed, the recorder has to notice the deletion by itself.
    view->router->pop();
    ASSERT_TRUE(view->waitForPage(QStringLiteral("listPage")));

    const AdulticideCampaignsTable t;
    // Deletes the row directly in the database, without a call to the recorder. TearDown then
    // checks that the recorder's shutdown left no uncaught error.
    awaitTask(world->database->deleteWhere(t, t.id.equals(id)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world->recorder()->recordingCampaign().has_value(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !world->service.running; }));
    EXPECT_TRUE(world->location->lastStream.isNull());
}

TEST_F(TrackerQuickTest, OneRecordingPerProcessAndPauseWaitsForTheAppendsAlreadyStarted)
{
    const qint64 first = world->adulticide(QStringLiteral("Prima"));
    const qint64 second = world->adulticide(QStringLiteral("Seconda"));
    const auto recorder = world->recorder();
    QObject screen;
    // Drives the recorder without a window: the context carries a plain object as the screen and a
    // callback that drops the messages.
    const ViewContext context{&screen, &world->localizer, [](const QString &) {}};

    awaitTask(recorder->start(first, context));
    ASSERT_TRUE(recorder->isRecording(first));
    // The five fixes are fed without a wait in between, so some may still be on their way to the
    // database when the second start comes.
    for (int n = 1; n <= 5; ++n) {
        feed(n);
    }
    // No waiting for the fixes: the pause itself waits for them.
    awaitTask(recorder->start(second, context));
    // One point from the start plus five fixes. Fewer would mean that the switch paused the first
    // campaign before its pending appends were stored.
    EXPECT_EQ(world->path(first).size(), 6);
    EXPECT_EQ(world->adulticideRow(first)->trackingStatus, CampaignTrackingStatus::paused);
    EXPECT_TRUE(recorder->isRecording(second));
    EXPECT_EQ(world->adulticideRow(second)->trackingStatus, CampaignTrackingStatus::tracking);
    // One stream for each recording; the first was not reused for the second campaign.
    EXPECT_EQ(world->location->streamsStarted, 2);

    feed(6);
    feed(7);
    awaitTask(recorder->pause(second));
    // One point from its own start and the two fixes just fed. Again nothing waits for them before
    // the pause.
    EXPECT_EQ(world->path(second).size(), 3);
    EXPECT_EQ(recorder->pointCount(), 3);
}

TEST_F(TrackerQuickTest, PauseAndStopOfAnotherCampaignLeaveTheRunningRecordingAlone)
{
    const qint64 earlier = world->adulticide(QStringLiteral("Prima"));
    const qint64 running = world->adulticide(QStringLiteral("Seconda"));
    const auto recorder = world->recorder();
    QObject screen;
    const ViewContext context{&screen, &world->localizer, [](const QString &) {}};
    awaitTask(recorder->start(earlier, context));
    awaitTask(recorder->start(running, context));
    ASSERT_TRUE(recorder->isRecording(running));
    ASSERT_EQ(world->adulticideRow(earlier)->trackingStatus, CampaignTrackingStatus::paused);
    // Taken after the switch between the campaigns, which may itself stop the service, so that
    // just the calls below are measured.
    const int stops = world->service.stops;

    // The campaign is already paused by the second start. Pausing it again must keep its status
    // and not touch the recording that runs.
    awaitTask(recorder->pause(earlier));
    EXPECT_EQ(world->adulticideRow(earlier)->trackingStatus, CampaignTrackingStatus::paused);
    // A campaign that is not being recorded can still be completed: the stop changes its row and
    // leaves the shared service and stream to the other campaign.
    awaitTask(recorder->stop(earlier));
    EXPECT_EQ(world->adulticideRow(earlier)->trackingStatus, CampaignTrackingStatus::completed);

    EXPECT_EQ(world->service.stops, stops);
    EXPECT_TRUE(world->service.running);
    EXPECT_TRUE(recorder->isRecording(running));
    feed(1);
    // One point from its start plus this fix. A stream closed by mistake would leave the count at
    // 1.
    EXPECT_TRUE(waitForPoints(running, 2)) << "the running recording still takes fixes";

    awaitTask(recorder->pause(running));
    // The counterpart to the checks above: it shows that the service does react to a pause when
    // the campaign is the one being recorded.
    EXPECT_FALSE(world->service.running) << "its own pause stops the service";
}

} // namespace
