// The scene clock of the splash: a skip during the walk lands on the final
// frame, the finish call happens at most once whatever arrives together,
// reduced motion starts at 8.4 s, a started clock never restarts, and
// automated runs start complete.
#include "features/splash/presentation/screens/splash_controller.h"

#include "support/fake_clock.h"
#include "support/scoped_env.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

TEST(SplashControllerTest, SkipDuringTheWalkLandsOnTheFinalFrame)
{
    SplashController splash;
    QSignalSpy finished(&splash, &SplashController::finished);
    splash.start();
    QTest::qWait(300);
    ASSERT_TRUE(splash.running());
    ASSERT_LT(splash.time(), 3.0);
    EXPECT_TRUE(splash.skipHintShown());

    splash.skip();
    // Logo at full size and opacity, no figure, no skip hint; the waiting
    // bar while the program is not ready.
    EXPECT_TRUE(splash.complete());
    EXPECT_FALSE(splash.running());
    EXPECT_DOUBLE_EQ(splash.time(), 10);
    EXPECT_DOUBLE_EQ(splash.logoProgress(), 1);
    EXPECT_DOUBLE_EQ(splash.logoScale(), 1);
    EXPECT_DOUBLE_EQ(splash.figureOpacity(), 0);
    EXPECT_FALSE(splash.skipHintShown());
    EXPECT_TRUE(splash.waitingBarShown());
    EXPECT_EQ(finished.count(), 0);

    splash.setReady(true);
    EXPECT_FALSE(splash.waitingBarShown());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(splash.hasFinished());
}

TEST(SplashControllerTest, FinishedAtMostOnce)
{
    using Step = std::function<void(SplashController &)>;
    const Step ready = [](SplashController &s) { s.setReady(true); };
    const Step notReady = [](SplashController &s) { s.setReady(false); };
    const Step skip = [](SplashController &s) { s.skip(); };
    const Step complete = [](SplashController &s) { s.seek(10); };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        int finishedCalls;
    };
    const Case cases[] = {
        {"skip then ready", {skip, ready}, 1},
        {"ready then skip", {ready, skip}, 1},
        {"a second skip", {ready, skip, skip}, 1},
        {"skip after completion", {ready, complete, skip}, 1},
        {"completion with a skip", {complete, skip, ready}, 1},
        {"ready again after finishing", {ready, skip, notReady, ready, skip}, 1},
        {"never ready", {skip, skip, complete}, 0},
        {"not complete", {ready}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SplashController splash;
        QSignalSpy finished(&splash, &SplashController::finished);
        splash.start();
        for (const Step &step : c.steps) {
            step(splash);
        }
        EXPECT_EQ(finished.count(), c.finishedCalls);
    }
}

TEST(SplashControllerTest, ClockRunsOnceToItsEnd)
{
    SplashController splash;
    splash.setReady(true);
    QSignalSpy finished(&splash, &SplashController::finished);
    // Reduced motion: the first frame is t = 8.4 s with the logo fully shown,
    // and the scene completes after the remaining 1.6 s.
    splash.setReducedMotion(true);
    splash.start();
    // The first frame runs at once, a millisecond or so after the start on a
    // busy machine.
    EXPECT_NEAR(splash.time(), 8.4, 0.05);
    EXPECT_GE(splash.time(), 8.4);
    EXPECT_DOUBLE_EQ(splash.logoProgress(), 1);
    EXPECT_TRUE(splash.running());
    QTest::qWait(500);
    const double later = splash.time();
    EXPECT_GT(later, 8.4);
    // Starting again neither restarts nor rewinds the clock.
    splash.start();
    EXPECT_GE(splash.time(), later);
    EXPECT_TRUE(finished.wait(15000));
    EXPECT_TRUE(splash.complete());
    EXPECT_EQ(finished.count(), 1);
    // A complete clock ignores skips and starts.
    splash.skip();
    splash.start();
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(splash.running());
}

TEST(SplashControllerTest, TheSceneFollowsTheProgramsClock)
{
    // The scene takes its time from the Clock, not from how many frames the
    // window managed: each frame shows the Clock's moment, and the scene is
    // complete when its time is up on the Clock, frames or not.
    const struct {
        const char *name;
        bool reducedMotion;
        double firstTime;
        qint64 lengthMs;
    } cases[] = {{"full scene", false, 0, 10'000}, {"reduced motion", true, 8.4, 1'600}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        SplashController splash;
        splash.setReady(true);
        splash.setReducedMotion(c.reducedMotion);
        QSignalSpy finished(&splash, &SplashController::finished);
        splash.start();
        EXPECT_DOUBLE_EQ(splash.time(), c.firstTime);
        clock.advanceMs(c.lengthMs / 2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return splash.time() > c.firstTime; }, 2000));
        EXPECT_NEAR(splash.time(), c.firstTime + c.lengthMs / 2000.0, 1e-9);
        clock.advanceMs(c.lengthMs / 2 - 1);
        QTest::qWait(50);
        EXPECT_FALSE(splash.complete());
        EXPECT_EQ(finished.count(), 0);
        clock.advanceMs(1);
        EXPECT_TRUE(splash.complete());
        EXPECT_FALSE(splash.running());
        EXPECT_EQ(finished.count(), 1);
    }
}

TEST(SplashControllerTest, AutomatedRunsStartComplete)
{
    SplashController splash;
    QSignalSpy finished(&splash, &SplashController::finished);
    splash.setInstant(true);
    splash.start();
    EXPECT_TRUE(splash.complete());
    EXPECT_TRUE(splash.waitingBarShown());
    EXPECT_EQ(finished.count(), 0);
    splash.setReady(true);
    EXPECT_EQ(finished.count(), 1);

    ScopedEnv env;
    env.set("VANTORO_SKIP_SPLASH", "0");
    EXPECT_FALSE(SplashController::skipRequested({"vantoro"}));
    EXPECT_TRUE(SplashController::skipRequested({"vantoro", "--skip-splash"}));
    env.set("VANTORO_SKIP_SPLASH", "1");
    EXPECT_TRUE(SplashController::skipRequested({"vantoro"}));
}

TEST(SplashControllerTest, LogoSizeStaysBetween90And170)
{
    const struct {
        double width;
        double height;
        double size;
    } cases[] = {{200, 300, 90}, {390, 844, 101.4}, {500, 500, 130}, {1280, 800, 170}, {3840, 2160, 170}};
    for (const auto &c : cases) {
        EXPECT_NEAR(SplashController::logoSize(c.width, c.height), c.size, 1e-9) << c.width << "x" << c.height;
    }
}
