// The position at a tap: the permission steps and their messages, the
// request's failure and time limit, a screen that went away, distances, and
// the desktop's position setting.
#include "core/location/location_helper.h"

#include "l10n/generated/app_localizations.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_location_service.h"
#include "support/task_driver.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every test works in Italian with a screen, a recording of the snack bars and a fake location
// service. The members are rebuilt for each test, so nothing carries over.
class LocationHelperTest : public ::testing::Test {
protected:
    LocationHelperTest() { localizer.setLocale(QStringLiteral("it")); }

    // The returned context holds a plain pointer to the screen and a callback into this fixture,
    // so it must be made while the screen exists. Messages land in snackBars instead of on a
    // display.
    ViewContext context()
    {
        return {screen.get(), &localizer, [this](const QString &text) { snackBars.append(text); }};
    }
    // Wraps a reason the way the user sees it, from the same catalogue as the code under test, so
    // a reworded translation does not break the comparisons.
    QString unavailable(const QString &reason) const { return localizer.catalogue().gpsUnavailable(reason); }

    Localizer localizer;
    // On the heap, so that a test can destroy the screen while a request is still running.
    std::unique_ptr<QObject> screen = std::make_unique<QObject>();
    QStringList snackBars;
    std::shared_ptr<FakeLocationService> location = std::make_shared<FakeLocationService>();
};

TEST_F(LocationHelperTest, PermissionStepsAndTheirMessages)
{
    const AppLocalizations &it = localizer.catalogue();
    struct Case {
        const char *name;
        bool enabled;
        LocationPermission permission;
        QList<LocationPermission> answers;
        bool granted;
        // How many times the permission must have been requested, not how many answers were
        // prepared.
        int requests;
        // Left empty when no snack bar is expected.
        QString message;
    };
    // The "denied, then granted while in use" row needs two requests: one because the permission
    // was denied, and one more because it is then held only while in use. The result of that
    // further request does not decide: in "while in use asks once more" it is refused and the
    // outcome is still granted.
    const Case cases[] = {
        {"service off",
         false,
         LocationPermission::denied,
         {},
         false,
         0,
         unavailable(it.gpsServiceDisabled())},
        {"denied, then denied again",
         true,
         LocationPermission::denied,
         {LocationPermission::denied},
         false,
         1,
         unavailable(it.gpsPermissionDenied())},
        {"denied, then granted while in use",
         true,
         LocationPermission::denied,
         {LocationPermission::whileInUse},
         true,
         2,
         {}},
        {"denied for ever",
         true,
         LocationPermission::deniedForever,
         {},
         false,
         0,
         unavailable(it.gpsPermissionDeniedForever())},
        {"while in use asks once more",
         true,
         LocationPermission::whileInUse,
         {LocationPermission::denied},
         true,
         1,
         {}},
        {"always", true, LocationPermission::always, {}, true, 0, {}},
        {"cannot be determined", true, LocationPermission::unableToDetermine, {}, true, 0, {}},
    };
    for (const Case &c : cases) {
        snackBars.clear();
        // A new fake for each row starts permissionRequests from zero again.
        location = std::make_shared<FakeLocationService>();
        location->enabled = c.enabled;
        location->permission = c.permission;
        location->requestAnswers = c.answers;
        EXPECT_EQ(awaitTask(ensureLocationPermission(context(), location)), c.granted) << c.name;
        EXPECT_EQ(location->permissionRequests, c.requests) << c.name;
        // An empty message must become an empty list, since a list holding one empty string would
        // not equal it.
        EXPECT_EQ(snackBars, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.name;
    }
}

TEST_F(LocationHelperTest, GivesThePositionOrTellsWhyNot)
{
    location->position = FakeLocationService::at(45.4642, 9.19);
    const std::optional<DevicePosition> fix = awaitTask(resolveCurrentPosition(context(), location));
    ASSERT_TRUE(fix);
    EXPECT_DOUBLE_EQ(fix->latitude, 45.4642);
    EXPECT_TRUE(snackBars.isEmpty());

    // With the position gone and an error set, the request fails, and the error's own text becomes
    // the reason in the message.
    location->position.reset();
    location->positionError = QStringLiteral("GPS spento dal test");
    EXPECT_FALSE(awaitTask(resolveCurrentPosition(context(), location)));
    EXPECT_EQ(snackBars, QStringList{unavailable(QStringLiteral("GPS spento dal test"))});

    // Denied: no position is requested.
    snackBars.clear();
    location->permission = LocationPermission::deniedForever;
    // The two calls above have already requested positions, so the check compares with this count
    // and not with zero.
    const int asked = location->positionRequests;
    EXPECT_FALSE(awaitTask(resolveCurrentPosition(context(), location)));
    EXPECT_EQ(location->positionRequests, asked);
}

TEST_F(LocationHelperTest, GivesUpAfterThirtySecondsWithoutAFix)
{
    FakeClock clock;
    location->positionHangs = true;
    // Started without waiting for its end, because the task can finish only once the clock below
    // is moved on.
    const auto outcome = task_driver::start(resolveCurrentPosition(context(), location, &clock));
    // One millisecond short of the limit the task is still open, and the next millisecond ends it,
    // which pins the limit exactly.
    clock.advanceMs(kPositionTimeLimitMs - 1);
    EXPECT_FALSE(outcome->done);
    clock.advanceMs(1);
    ASSERT_TRUE(outcome->done);
    // The value is an optional inside an optional: the outer one is the task's result, the inner
    // one the position, which is missing here.
    EXPECT_FALSE(*outcome->value);
    EXPECT_EQ(snackBars, QStringList{unavailable(localizer.catalogue().gpsPositionTimeout())});
    // The hanging request is let go only after the checks, so it cannot be what ended the task.
    location->release();
}

TEST_F(LocationHelperTest, AScreenThatWentAwayGetsNoSnackBar)
{
    FakeClock clock;
    location->positionHangs = true;
    location->position.reset();
    const auto outcome = task_driver::start(resolveCurrentPosition(context(), location, &clock));
    // The order matters: the screen goes after the request has started and before it is answered,
    // so the task resumes with no screen to report to.
    screen.reset();
    location->release();
    ASSERT_TRUE(outcome->done);
    EXPECT_FALSE(*outcome->value);
    EXPECT_TRUE(snackBars.isEmpty());
}

TEST(DistanceTest, DistanceBetweenPointsInMetres)
{
    // One degree along a meridian on a sphere of radius 6371 km is 6371000 * pi / 180 = 111194.9
    // m. The equatorial radius of 6378.137 km would give about 111319 m, far outside the tolerance
    // of one metre.
    EXPECT_NEAR(distanceBetween(45.0, 9.0, 46.0, 9.0), 111195.0, 1.0);
    EXPECT_DOUBLE_EQ(distanceBetween(45.0, 9.0, 45.0, 9.0), 0.0);
}

TEST(DesktopLocationServiceTest, ReadsTheFixedPositionSetting)
{
    struct Case {
        const char *text;
        std::optional<std::pair<double, double>> position;
    };
    // Spaces around the numbers are accepted. Decimal commas split the text into four parts and
    // are refused, as are a latitude beyond 90, a longitude beyond 180 and values that are not
    // finite. NaN needs care in a range check, because every ordering comparison with it is false.
    const Case cases[] = {
        {"45.4642,9.19", std::pair{45.4642, 9.19}},
        {" -33.9 , 151.2 ", std::pair{-33.9, 151.2}},
        {"45,4642,9,19", std::nullopt},
        {"91,0", std::nullopt},
        {"0,181", std::nullopt},
        {"nan,0", std::nullopt},
        {"inf,0", std::nullopt},
        {"45.1", std::nullopt},
        {"a,b", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<DevicePosition> position = DesktopLocationService::parseFixedPosition(c.text);
        // Stops at a mismatch, so the expected position can be dereferenced below whenever one was
        // parsed.
        ASSERT_EQ(position.has_value(), c.position.has_value()) << c.text;
        if (position) {
            EXPECT_DOUBLE_EQ(position->latitude, c.position->first) << c.text;
            EXPECT_DOUBLE_EQ(position->longitude, c.position->second) << c.text;
        }
    }
}

} // namespace
