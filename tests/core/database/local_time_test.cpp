// Stored date-times read back as local time: the wall time and offset of
// each instant in several zones, on both sides of daylight-saving changes,
// the same with TZ unset (the system's zone) as before the zone was pinned
// for speed, and every instant written back unchanged.
#include "database_test_support.h"

#include <QTimeZone>

namespace {

qint64 utcSeconds(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch();
}

TEST(LocalTimeTest, StoredInstantsReadAsTheirWallTimeInEveryZone)
{
    struct Case {
        const char *zone;
        qint64 seconds;
        QDate date;
        QTime time;
        int offset;
    };
    const Case cases[] = {
        // Central Europe: spring forward at 01:00Z, fall back at 01:00Z.
        {"Europe/Rome", utcSeconds(2024, 3, 31, 0, 59, 59), {2024, 3, 31}, {1, 59, 59}, 3600},
        {"Europe/Rome", utcSeconds(2024, 3, 31, 1, 0, 0), {2024, 3, 31}, {3, 0, 0}, 7200},
        {"Europe/Rome", utcSeconds(2024, 10, 27, 0, 59, 59), {2024, 10, 27}, {2, 59, 59}, 7200},
        {"Europe/Rome", utcSeconds(2024, 10, 27, 1, 0, 0), {2024, 10, 27}, {2, 0, 0}, 3600},
        {"Europe/Rome", -1, {1970, 1, 1}, {0, 59, 59}, 3600},
        // North America: the same hour of the same night is lived twice.
        {"America/New_York", utcSeconds(2024, 3, 10, 6, 59, 59), {2024, 3, 10}, {1, 59, 59}, -18000},
        {"America/New_York", utcSeconds(2024, 3, 10, 7, 0, 0), {2024, 3, 10}, {3, 0, 0}, -14400},
        {"America/New_York", utcSeconds(2024, 11, 3, 5, 30, 0), {2024, 11, 3}, {1, 30, 0}, -14400},
        {"America/New_York", utcSeconds(2024, 11, 3, 6, 30, 0), {2024, 11, 3}, {1, 30, 0}, -18000},
        // Southern hemisphere: summer time across the new year.
        {"Australia/Sydney", utcSeconds(2024, 4, 6, 15, 59, 59), {2024, 4, 7}, {2, 59, 59}, 39600},
        {"Australia/Sydney", utcSeconds(2024, 4, 6, 16, 0, 0), {2024, 4, 7}, {2, 0, 0}, 36000},
        {"Australia/Sydney", utcSeconds(2024, 10, 5, 16, 0, 0), {2024, 10, 6}, {3, 0, 0}, 39600},
        // Offsets that are not whole hours, and no daylight saving at all.
        {"Asia/Kathmandu", utcSeconds(2024, 6, 1, 0, 0, 0), {2024, 6, 1}, {5, 45, 0}, 20700},
        {"Australia/Lord_Howe", utcSeconds(2024, 1, 1, 0, 0, 0), {2024, 1, 1}, {11, 0, 0}, 39600},
        {"Australia/Lord_Howe", utcSeconds(2024, 7, 1, 0, 0, 0), {2024, 7, 1}, {10, 30, 0}, 37800},
        {"UTC", 0, {1970, 1, 1}, {0, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.seconds));
        ScopedTimeZone zone(c.zone);
        const QDateTime read = dateTimeFromStorage(c.seconds);
        EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(read.date(), c.date);
        EXPECT_EQ(read.time(), c.time);
        EXPECT_EQ(read.offsetFromUtc(), c.offset);
        EXPECT_EQ(dateTimeToStorage(read), c.seconds);
        // The same wall time built by hand is the same value.
        if (c.offset == QDateTime(c.date, c.time, Qt::LocalTime).offsetFromUtc()) {
            EXPECT_EQ(read, QDateTime(c.date, c.time, Qt::LocalTime));
        }
    }
}

TEST(LocalTimeTest, PinningAnUnsetZoneKeepsTheSystemZoneAndASetOneAsItIs)
{
    const qint64 instants[] = {utcSeconds(2024, 1, 15, 12, 0, 0), utcSeconds(2024, 7, 15, 12, 0, 0), 0};
    {
        ScopedEnv env;
        env.set("TZ", "Europe/Rome");
        pinLocalTimeZone();
        EXPECT_EQ(qgetenv("TZ"), "Europe/Rome");
    }
    ScopedEnv env;
    env.set("TZ", {});
    qunsetenv("TZ");
    tzset();
    QList<QDateTime> unpinned;
    for (const qint64 seconds : instants) {
        unpinned.append(QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime));
    }
    pinLocalTimeZone();
    EXPECT_TRUE(qEnvironmentVariableIsSet("TZ"));
    tzset();
    for (int i = 0; i < int(std::size(instants)); ++i) {
        const QDateTime read = dateTimeFromStorage(instants[i]);
        EXPECT_EQ(read.date(), unpinned[i].date());
        EXPECT_EQ(read.time(), unpinned[i].time());
        EXPECT_EQ(read.offsetFromUtc(), unpinned[i].offsetFromUtc());
        EXPECT_EQ(read.offsetFromUtc(), QTimeZone::systemTimeZone().offsetFromUtc(read));
    }
}

} // namespace
