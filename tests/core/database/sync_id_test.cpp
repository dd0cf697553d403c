// Row ids: the singleton hash over UTF-16 code units and the strictly
// increasing, time-ordered ids of next().
#include "core/database/sync_id.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

constexpr qint64 kRandomRange = qint64(1) << 21;

QDateTime atSecondsAfterEpoch(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(SyncId::kEpochSeconds + seconds, Qt::UTC);
}

// Replaces the random source with scripted draws and forgets the last id.
class SyncIdNextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SyncId::resetForTesting();
        SyncId::setRandomSourceForTesting([this] {
            if (draws.empty()) {
                return quint32(0);
            }
            const quint32 v = draws.front();
            draws.pop_front();
            return v;
        });
    }
    void TearDown() override
    {
        SyncId::setRandomSourceForTesting({});
        SyncId::resetForTesting();
    }

    std::deque<quint32> draws;
    FakeClock clock{atSecondsAfterEpoch(10)};
};

TEST(SyncIdSingletonTest, HashesKindBarKeyOverUtf16CodeUnits)
{
    struct Case {
        QString kind;
        QString key;
        qint64 expected;
    };
    const Case cases[] = {
        {"ab", "", -96380},
        {"custom_activity", "12|5", -256469426026025},
        {"payroll", "DEMO", -87275356260391},
        {"branding", "DEMO", -35416672935068},
        {"holiday|2025-01-06|Epifania", "DEMO", -191265288582941},
        // A character outside the BMP counts as its two surrogate units.
        {"emoji", QString::fromUtf8("\xF0\x9F\x98\x80"), -2878792675546},
        {QString::fromUtf8("citt\xC3\xA0"), QString::fromUtf8("\xC3\xA9"), -90979728808},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SyncId::forCompanySingleton(c.kind, c.key), c.expected) << c.kind.toStdString();
    }
}

TEST(SyncIdSingletonTest, IsNegativeAndStableForLongTexts)
{
    const QString longKey(10000, QChar(0xFFFF));
    const qint64 id = SyncId::forCompanySingleton(QStringLiteral("k"), longKey);
    EXPECT_LT(id, 0);
    EXPECT_GE(id, -SyncId::kSingletonModulus);
    EXPECT_EQ(id, SyncId::forCompanySingleton(QStringLiteral("k"), longKey));
}

TEST_F(SyncIdNextTest, PutsSecondsSinceEpochAboveTwentyOneRandomBits)
{
    draws = {5};
    EXPECT_EQ(SyncId::next(), 10 * kRandomRange + 5);
    // Only the low 21 bits of a draw are used.
    clock.advanceSecs(1);
    draws = {quint32(kRandomRange) + 7};
    EXPECT_EQ(SyncId::next(), 11 * kRandomRange + 7);
}

TEST_F(SyncIdNextTest, SmallerDrawInTheSameSecondGivesLastPlusOne)
{
    draws = {1000, 10};
    const qint64 first = SyncId::next();
    EXPECT_EQ(SyncId::next(), first + 1);
}

TEST_F(SyncIdNextTest, ClockSteppingBackContinuesFromTheLastId)
{
    draws = {100};
    const qint64 first = SyncId::next();
    clock.set(atSecondsAfterEpoch(5));
    draws = {2000000, 2000000};
    EXPECT_EQ(SyncId::next(), first + 1);
    EXPECT_EQ(SyncId::next(), first + 2);
    // Once the clock overtakes the last id, ids follow the clock again.
    clock.set(atSecondsAfterEpoch(11));
    draws = {3};
    EXPECT_EQ(SyncId::next(), 11 * kRandomRange + 3);
}

TEST_F(SyncIdNextTest, ClockBefore2025CountsUpFromOne)
{
    clock.set(QDateTime::fromSecsSinceEpoch(1700000000));
    draws = {2097151, 2097151, 0};
    EXPECT_EQ(SyncId::next(), 1);
    EXPECT_EQ(SyncId::next(), 2);
    EXPECT_EQ(SyncId::next(), 3);
    // Before 1970 as well: the time part is negative, ids stay positive.
    clock.set(QDateTime::fromMSecsSinceEpoch(-1500));
    EXPECT_EQ(SyncId::next(), 4);
}

TEST_F(SyncIdNextTest, BurstBeyondOneSecondsRangeStaysStrictlyIncreasing)
{
    // Every draw the largest possible, so each id after the first is last + 1.
    SyncId::setRandomSourceForTesting([] { return quint32(kRandomRange - 1); });
    qint64 last = SyncId::next();
    const qint64 calls = kRandomRange + 10;
    for (qint64 i = 0; i < calls; ++i) {
        const qint64 id = SyncId::next();
        ASSERT_EQ(id, last + 1);
        last = id;
    }
    EXPECT_GT(last, 11 * kRandomRange); // ran into the next second's range
}

TEST(SyncIdSecureSourceTest, DrawsFromTheCurrentSecondsRange)
{
    SyncId::resetForTesting();
    FakeClock clock(atSecondsAfterEpoch(1000));
    qint64 last = 0;
    for (int i = 0; i < 1000; ++i) {
        const qint64 id = SyncId::next();
        EXPECT_GT(id, last);
        EXPECT_GE(id, 1000 * kRandomRange);
        EXPECT_LT(id, 1001 * kRandomRange + 1000);
        last = id;
    }
    SyncId::resetForTesting();
}

} // namespace
