// The recording survives being killed: a child process records a fed route
// and is killed with SIGKILL at a random moment, again and again. After each
// kill the stored path holds every fix whose append the child reported as
// completed, in order and nothing else, and the campaign is still
// `tracking`; the next child resumes the recording by itself. A few runs by
// default; VANTORO_KILL_RUNS sets another number (the seed is printed, and
// VANTORO_KILL_SEED repeats one).
#include "core/database/app_database.h"
#include "core/database/sync_id.h"
#include "core/utils/geo_path_codec.h"
#include "kill_test_fixes.h"

#include "support/await_task.h"
#include "support/scoped_env.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

int envNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

class AdulticideKillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataHome.isValid());
        env.set("XDG_DATA_HOME", dataHome.path().toUtf8());
        previousName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("vantoro_kill_child"));
        childEnvironment = QProcessEnvironment::systemEnvironment();
        childEnvironment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
    }
    void TearDown() override { QCoreApplication::setApplicationName(previousName); }

    // Opens the database, runs `use` on it and closes it again, so that no
    // two processes hold it at once.
    template <typename F> void withDatabase(F use)
    {
        auto database = std::make_shared<AppDatabase>(AppDatabase::defaultPath());
        use(*database);
        database->close();
    }

    // Runs the child until it is killed `afterMs` after it started (or, with
    // untilRecording, once it reports recording); the largest count it
    // reported as appended, -1 without one; `resumed` tells whether it
    // reported recording.
    // The most appends a child's output reports (its "recording N" line
    // counts those it resumed from); -1 when none.
    static int appendsIn(const QByteArray &out)
    {
        int appended = -1;
        for (const QByteArray &line : out.split('\n')) {
            if (line.startsWith("appended ")) {
                appended = std::max(appended, line.mid(9).toInt());
            } else if (line.startsWith("recording ")) {
                appended = std::max(appended, line.mid(10).toInt());
            }
        }
        return appended;
    }

    // Runs the child and kills it afterMs after its start (after it reported
    // the recording when untilRecording; after it reported more appends than
    // untilAbove when that is not negative).
    int runChild(qint64 id, int afterMs, bool untilRecording, bool &recorded, int untilAbove = -1)
    {
        QProcess child;
        child.setProcessEnvironment(childEnvironment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(VANTORO_KILL_CHILD), {QString::number(id)});
        EXPECT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        const auto waitFor = [&](auto reached) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    out += child.readAllStandardOutput();
                    return reached() || child.state() == QProcess::NotRunning;
                },
                20000));
        };
        if (untilRecording) {
            waitFor([&] { return out.contains("recording "); });
        }
        if (untilAbove >= 0) {
            waitFor([&] { return appendsIn(out) > untilAbove; });
        }
        QTest::qWait(afterMs);
        if (child.state() == QProcess::Running) {
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        }
        EXPECT_TRUE(child.waitForFinished(10000));
        out += child.readAllStandardOutput();
        const QByteArray errors = child.readAllStandardError();
        EXPECT_FALSE(errors.contains("uncaught") || errors.contains("not recording")) << errors.toStdString();
        recorded = out.contains("recording ");
        return appendsIn(out);
    }

    QTemporaryDir dataHome;
    ScopedEnv env;
    QString previousName;
    QProcessEnvironment childEnvironment;
};

TEST_F(AdulticideKillTest, EveryCompletedAppendSurvivesAKillInOrderAndTheRecordingResumes)
{
    const int runs = envNumber("VANTORO_KILL_RUNS", 3);
    const quint32 seed = static_cast<quint32>(envNumber("VANTORO_KILL_SEED", int(QRandomGenerator::global()->generate() & 0x7fffffff)));
    std::printf("kill test: %d runs, seed %u\n", runs, seed);
    QRandomGenerator random(seed);

    const qint64 id = SyncId::next();
    withDatabase([&](AppDatabase &database) {
        AdulticideCampaign row;
        row.id = id;
        row.companyCode = kill_test::kCompany;
        row.name = QStringLiteral("Zanzare");
        row.assignedTechnician = QStringLiteral("Luca Verdi");
        row.createdAt = QDateTime::currentDateTimeUtc();
        awaitTask(database.insert(row));
    });

    int stored = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(QStringLiteral("run %1 of %2, seed %3").arg(run + 1).arg(runs).arg(seed).toStdString());
        bool recorded = false;
        // The first run must have started the recording; later ones are
        // killed at any moment, also before they resumed.
        const int reported = runChild(id, int(random.bounded(20, 400)), run == 0, recorded);
        withDatabase([&](AppDatabase &database) {
            const AdulticideCampaignsTable t;
            const AdulticideCampaign row = awaitTask(database.select(t).where(t.id.equals(id)).getSingle());
            EXPECT_EQ(row.trackingStatus, CampaignTrackingStatus::tracking);
            const QList<TimedGeoPoint> path = decodeGeoPath(row.technicianPathJson.value_or(QString()));
            EXPECT_GE(path.size(), std::max(reported, stored));
            for (int i = 0; i < path.size(); ++i) {
                ASSERT_EQ(path[i].point, kill_test::point(i)) << "point " << i;
            }
            stored = int(path.size());
        });
        std::printf("run %d: %d appends reported, %d points stored, %s\n", run + 1, reported, stored,
                    recorded ? "recording" : "killed before recording");
    }

    // A last child resumes by itself and goes on from the stored points (on
    // a busy machine its next fix may take a while).
    bool recorded = false;
    const int reported = runChild(id, 0, true, recorded, stored);
    EXPECT_TRUE(recorded);
    EXPECT_GT(reported, stored);
}

} // namespace
