// The watches of the intervention repository: the day windows of today's and
// completed-today lists on ordinary and daylight-saving days, their move at
// local midnight, ranges, and the order of stations and movements.
#include "field_work_world.h"

#include "support/fake_clock.h"
#include "support/scoped_time_zone.h"

using namespace field_work_testing;

namespace {

// Collects what a stream emits, so a test can check the latest value and also whether anything was
// emitted at all. The callbacks capture this, so a recorder has to stay where it was constructed.
template <typename T> class Recorder {
public:
    explicit Recorder(const Stream<T> &stream)
        : m_subscription(stream.listen([this](const T &v) { values.append(v); },
                                       [this](std::exception_ptr) { ++errors; }))
    {
    }
    // Waits until the latest value satisfies the predicate.
    bool waitFor(const std::function<bool(const T &)> &accept)
    {
        // The check for an empty list comes first because last() needs an element. Only the newest
        // value is tested, so intermediate results may pass by, and a stream error does not end
        // the wait early.
        return QTest::qWaitFor([&] { return !values.isEmpty() && accept(values.last()); }, 5000);
    }
    QList<T> values;
    int errors = 0;

private:
    // Declared last on purpose: values and errors exist before the constructor starts listening,
    // and the subscription is destroyed before the members its callbacks write to.
    Subscription m_subscription;
};

// Keeps the order of the rows, so comparing the ids checks content and sorting together.
QList<qint64> idsOf(const QList<Intervention> &rows)
{
    QList<qint64> ids;
    for (const auto &row : rows) {
        ids.append(row.id);
    }
    return ids;
}

// The time is interpreted in the zone in force at the call, so a ScopedTimeZone has to be set up
// before it.
QDateTime local(QDate day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute), Qt::LocalTime);
}

} // namespace

TEST(InterventionReadsTest, TodayIsTheLocalCalendarDayAndMovesAtMidnight)
{
    // Comes before any date is built, since the clock and all the rows below use local time.
    const ScopedTimeZone rome("Europe/Rome");
    const struct {
        const char *name;
        QDate day;
    } days[] = {
        {"an ordinary day", QDate(2025, 3, 14)},
        {"the 23-hour day of the spring change", QDate(2025, 3, 30)},
        {"the 25-hour day of the autumn change", QDate(2025, 10, 26)},
    };
    for (const auto &d : days) {
        SCOPED_TRACE(d.name);
        // Set to noon before the world and its streams exist, so the first query already sees the
        // intended day.
        FakeClock clock(local(d.day, 12));
        FieldWorkWorld world;
        const QDate next = d.day.addDays(1);
        const auto add = [&](std::optional<QDateTime> at, QString technician = kTechnician,
                             QString company = kCompany) {
            return world.addIntervention(
                {.companyCode = company, .assignedTechnician = technician, .scheduledAt = at});
        };
        // The first instant of the day belongs to it: the lower bound is inclusive.
        const qint64 midnight = add(d.day.startOfDay());
        // On 26 October midnight plus 86,400 seconds is only 23:00 local time, so a window of
        // fixed length would lose this row.
        const qint64 lateEvening = add(local(d.day, 23, 30)); // after midnight + 86,400 s on a 25-hour day
        const qint64 lastMinute = add(local(d.day, 23, 59));
        // The start of the next day is already outside: the upper bound is exclusive.
        const qint64 nextMidnight = add(next.startOfDay());
        // On 30 March midnight plus 86,400 seconds is 01:00 of the next day, so a window of fixed
        // length would wrongly take in this row at 00:30.
        const qint64 nextEarly = add(local(next, 0, 30)); // before midnight + 86,400 s on a 23-hour day
        // This row and the next three must appear in neither list: one is a minute too early, one
        // has no schedule, one has another technician and one another company.
        add(local(d.day.addDays(-1), 23, 59));
        add(std::nullopt);
        add(local(d.day, 10), QStringLiteral("Anna Neri"));
        add(local(d.day, 10), kTechnician, QStringLiteral("OTHER"));

        Recorder<QList<Intervention>> today(world.repo->watchTodayForTechnician(kCompany, kTechnician));
        const QList<qint64> todayIds{midnight, lateEvening, lastMinute};
        ASSERT_TRUE(today.waitFor([&](const auto &rows) { return idsOf(rows) == todayIds; }));

        // One minute before midnight nothing moves; at midnight the list is the next day's.
        clock.advanceMs(clock.now().msecsTo(local(d.day, 23, 59)));
        // The count is taken before the short real wait, which gives pending events a chance to
        // run. Any further emission, even of an equal list, would raise it.
        const qsizetype seen = today.values.size();
        QTest::qWait(20);
        EXPECT_EQ(today.values.size(), seen);
        // Advances the last 60,000 ms. No row is written here, so the new list can come only from
        // the watch moving its own window.
        clock.advanceMs(clock.now().msecsTo(next.startOfDay()));
        const QList<qint64> tomorrowIds{nextMidnight, nextEarly};
        EXPECT_TRUE(today.waitFor([&](const auto &rows) { return idsOf(rows) == tomorrowIds; }));
        EXPECT_EQ(today.errors, 0);
    }
}

TEST(InterventionReadsTest, CompletedTodayFiltersOnCompletionNewestFirst)
{
    const ScopedTimeZone rome("Europe/Rome");
    const QDate day(2025, 3, 30);
    FakeClock clock(local(day, 18));
    FieldWorkWorld world;
    const auto add = [&](QDateTime scheduled, std::optional<QDateTime> completed) {
        return world.addIntervention(
            {.assignedTechnician = kTechnician, .scheduledAt = scheduled, .completedAt = completed});
    };
    const qint64 morning = add(local(day, 8), local(day, 9));
    const qint64 afternoon = add(local(day, 14), local(day, 15));
    add(local(day, 8), local(day.addDays(-1), 23, 59)); // completed yesterday, scheduled today
    add(local(day, 10), std::nullopt);
    // Scheduled yesterday and completed at 23:59, which is later than the clock's 18:00. It still
    // counts, because the window covers the whole local day and does not stop at the present
    // moment.
    const qint64 completedTonight = add(local(day.addDays(-1), 9), local(day, 23, 59));

    Recorder<QList<Intervention>> completed(
        world.repo->watchCompletedTodayForTechnician(kCompany, kTechnician));
    // Sorted by completion time, latest first: 23:59, 15:00, 09:00.
    const QList<qint64> expected{completedTonight, afternoon, morning};
    EXPECT_TRUE(completed.waitFor([&](const auto &rows) { return idsOf(rows) == expected; }));

    // A completion written now shows at once, first.
    const qint64 fresh = add(local(day, 17), std::nullopt);
    awaitTask(world.repo->completeIntervention(fresh));
    // The completion is stamped with the clock's 18:00, so the row lands between 23:59 and 15:00.
    const QList<qint64> withFresh{completedTonight, fresh, afternoon, morning};
    EXPECT_TRUE(completed.waitFor([&](const auto &rows) { return idsOf(rows) == withFresh; }));
}

TEST(InterventionReadsTest, RangesSingleRowsStationsAndMovementsInTheirOrder)
{
    FakeClock clock(local(QDate(2025, 3, 14), 12));
    FieldWorkWorld world;
    const QDate day(2025, 3, 14);
    const qint64 first =
        world.addIntervention({.assignedTechnician = kTechnician, .scheduledAt = local(day, 8)});
    const qint64 second =
        world.addIntervention({.assignedTechnician = kTechnician, .scheduledAt = local(day, 16)});
    // Lies exactly on the end of the range watched below, which must leave it out.
    world.addIntervention({.assignedTechnician = kTechnician, .scheduledAt = local(day.addDays(7), 8)});

    Recorder<QList<Intervention>> range(world.repo->watchInRangeForTechnician(
        kCompany, kTechnician, local(day, 0), local(day.addDays(7), 8)));
    EXPECT_TRUE(range.waitFor([&](const auto &rows) { return idsOf(rows) == QList<qint64>{first, second}; }));

    // An id without a row has to emit an empty value. A stream that stayed silent would leave its
    // listener waiting.
    Recorder<std::optional<Intervention>> missing(world.repo->watchIntervention(424242));
    EXPECT_TRUE(missing.waitFor([](const auto &row) { return !row.has_value(); }));

    // Stations in text order of their codes.
    for (const char *code : {"P2", "P10", "P1", "A3"}) {
        awaitTask(world.db->insert(
            InterventionStationsCompanion::insert(first, TechnicianActivityType::monitoraggio, code, code)));
    }
    // Belongs to another activity. Without the activity filter, B1 would appear between A3 and P1.
    awaitTask(world.db->insert(
        InterventionStationsCompanion::insert(first, TechnicianActivityType::derattizzazione, "B1", "B1")));
    Recorder<QList<InterventionStation>> stations(
        world.repo->watchStations(first, TechnicianActivityType::monitoraggio));
    EXPECT_TRUE(stations.waitFor([](const auto &rows) {
        QStringList codes;
        for (const auto &row : rows) {
            codes.append(row.stationCode);
        }
        // Text order compares character by character, so P10 comes before P2.
        return codes == QStringList{"A3", "P1", "P10", "P2"};
    }));

    // Movements newest first; within one second the later one first.
    const auto movement = [&](qint64 seconds, const char *reason) {
        // Times are given in whole seconds so that two movements can share one, and the returned
        // id tells them apart.
        return awaitTask(world.db->insert(WarehouseMovementsCompanion::insert(
            kCompany, "ART", 1, reason,
            {.interventionId = first, .occurredAt = QDateTime::fromSecsSinceEpoch(seconds)})));
    };
    const qint64 older = movement(1000, "a");
    const qint64 sameSecondFirst = movement(2000, "b");
    const qint64 sameSecondLater = movement(2000, "c");
    Recorder<QList<WarehouseMovement>> movements(world.repo->watchMovements(first));
    EXPECT_TRUE(movements.waitFor([&](const auto &rows) {
        QList<qint64> ids;
        for (const auto &row : rows) {
            ids.append(row.id);
        }
        // The two movements at second 2000 tie on time, and the one inserted later comes first.
        return ids == QList<qint64>{sameSecondLater, sameSecondFirst, older};
    }));
}
