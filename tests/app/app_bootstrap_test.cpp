// The bootstrap: a failing preparation is printed with its stack and
// start-up goes on; the application is made once the preparation has ended
// and only while the bootstrap is still there; ready, fading and removed
// follow each other once each; the splash goes when the fade's time is up
// on the Clock.
#include "app/app_bootstrap.h"

#include "support/fake_clock.h"

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace {

QStringList g_prints;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_prints << message;
}

class AppBootstrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_prints.clear();
        g_previous = qInstallMessageHandler(capture);
    }
    void TearDown() override { qInstallMessageHandler(g_previous); }

    AppBootstrap::AppFactory countingFactory()
    {
        return [this]() -> std::unique_ptr<VantoroApp> {
            ++appsMade;
            return nullptr;
        };
    }

    Localizer localizer;
    int appsMade = 0;
};

QCoro::Task<> failLater()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    throw std::runtime_error("backend down");
}

QCoro::Task<> succeedLater()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
}

} // namespace

TEST_F(AppBootstrapTest, FailedPreparationIsPrintedAndStartUpGoesOn)
{
    AppBootstrap bootstrap([] { return failLater(); }, countingFactory(), localizer, false, false);
    bootstrap.start();
    EXPECT_FALSE(bootstrap.ready());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bootstrap.ready(); }, 2000));
    EXPECT_EQ(appsMade, 1);
    const QStringList lines = g_prints.filter(QStringLiteral("[Avvio]"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[Avvio] preparazione non riuscita: std::runtime_error: backend down\n")))
        << lines[0].toStdString();
}

TEST_F(AppBootstrapTest, PreparationEndsBeforeTheApplicationIsMade)
{
    AppBootstrap bootstrap([] { return succeedLater(); }, countingFactory(), localizer, false, false);
    QList<QString> changes;
    QObject::connect(&bootstrap, &AppBootstrap::readyChanged, [&] { changes << "ready"; });
    QObject::connect(&bootstrap, &AppBootstrap::fadingChanged, [&] { changes << "fading"; });
    QObject::connect(&bootstrap, &AppBootstrap::removedChanged, [&] { changes << "removed"; });
    bootstrap.start();
    bootstrap.start();
    // The splash cannot finish the bootstrap before it is ready.
    bootstrap.splashFinished();
    bootstrap.fadeEnded();
    EXPECT_FALSE(bootstrap.fading());
    EXPECT_FALSE(bootstrap.removed());
    EXPECT_EQ(appsMade, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bootstrap.ready(); }, 2000));
    EXPECT_EQ(appsMade, 1);
    EXPECT_TRUE(g_prints.filter(QStringLiteral("[Avvio]")).isEmpty());

    bootstrap.fadeEnded();
    EXPECT_FALSE(bootstrap.removed());
    bootstrap.splashFinished();
    bootstrap.splashFinished();
    EXPECT_TRUE(bootstrap.fading());
    bootstrap.fadeEnded();
    EXPECT_TRUE(bootstrap.removed());
    // ready, fading, removed: one change each, in this order.
    EXPECT_EQ(changes, QList<QString>({"ready", "fading", "removed"}));
}

TEST_F(AppBootstrapTest, TheSplashGoesWhenTheFadesTimeIsUpOnTheClock)
{
    AppBootstrap bootstrap([] { return succeedLater(); }, countingFactory(), localizer, false, false);
    bootstrap.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bootstrap.ready(); }, 2000));
    FakeClock clock;
    bootstrap.splashFinished();
    clock.advanceMs(AppBootstrap::kFadeMs - 1);
    EXPECT_FALSE(bootstrap.removed());
    clock.advanceMs(1);
    EXPECT_TRUE(bootstrap.removed());
}

TEST_F(AppBootstrapTest, GoneBeforeThePreparationEnds)
{
    auto bootstrap =
        std::make_unique<AppBootstrap>([] { return succeedLater(); }, countingFactory(), localizer, false, false);
    bootstrap->start();
    bootstrap.reset();
    QTest::qWait(100);
    EXPECT_EQ(appsMade, 0);
}
