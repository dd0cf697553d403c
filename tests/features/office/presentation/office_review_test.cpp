// The office's review sections in C++: the archive's period filter (calendar
// days, also across a change of daylight-saving time) and grouping, the
// approval card's activity count and its decisions, the attendance review's
// presets, per-technician summaries and view model over a local database.
#include "office_screen_world.h"

#include "core/database/sync_id.h"
#include "features/office/presentation/screens/approvals_view_model.h"
#include "features/office/presentation/screens/approved_reports.h"
#include "features/office/presentation/screens/attendance_review.h"
#include "features/office/presentation/screens/intervention_reports_view_model.h"
#include "features/office/presentation/screens/office_attendance_view_model.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"
#include "support/fake_clock.h"
#include "support/scoped_time_zone.h"

#include <QQuickItem>

namespace {

// The result is in local time, so the instant depends on the time zone in force when this runs.
// Tests about day boundaries therefore set their ScopedTimeZone before the first call. With the
// time left out it gives midnight, the boundary the periods are measured from.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// The status is approved even when no approval time is given, which lets a test take away one date
// after another and reach the next fallback: approval, completion, schedule, creation. No client
// id is set, so the row counts as without client until the caller sets one. Rows stored through
// the world are built with id 0, and the id to use is the one addIntervention returns.
Intervention report(qint64 id, std::optional<QDateTime> approvedAt, std::optional<QDateTime> completedAt = {},
                    std::optional<QDateTime> scheduledAt = {}, QDateTime createdAt = at(2026, 1, 1))
{
    Intervention row;
    row.id = id;
    row.companyCode = OfficeScreenWorld::kCompany;
    row.clientName = QStringLiteral("Cliente %1").arg(id);
    row.approvalStatus = ReportApprovalStatus::approved;
    row.approvedAt = approvedAt;
    row.completedAt = completedAt;
    row.scheduledAt = scheduledAt;
    row.createdAt = createdAt;
    return row;
}

// Keeps the order of the rows, so comparing the ids checks the sorting as well as which rows are
// there.
QList<qint64> idsOf(const QList<Intervention> &rows)
{
    QList<qint64> ids;
    for (const Intervention &row : rows) {
        ids << row.id;
    }
    return ids;
}

TEST(ApprovedReportsTest, ThePeriodCoversWholeCalendarDaysByTheReportDate)
{
    // Must come before the table: its rows call at(), which would otherwise use the machine's own
    // zone, and the two daylight-saving cases would lose their meaning.
    const ScopedTimeZone rome("Europe/Rome");
    const struct {
        const char *name;
        Intervention row;
        std::optional<QDate> from;
        std::optional<QDate> to;
        bool kept;
    } cases[] = {
        {"18:00 of the last day", report(1, at(2026, 6, 10, 18)), QDate(2026, 6, 1), QDate(2026, 6, 10), true},
        {"00:00 of the day after", report(2, at(2026, 6, 11)), QDate(2026, 6, 1), QDate(2026, 6, 10), false},
        {"00:00 of the first day", report(3, at(2026, 6, 1)), QDate(2026, 6, 1), QDate(2026, 6, 10), true},
        {"the second before", report(4, at(2026, 5, 31, 23, 59, 59)), QDate(2026, 6, 1), std::nullopt, false},
        {"no period", report(5, at(2019, 5, 31)), std::nullopt, std::nullopt, true},
        {"a start after the end", report(6, at(2026, 6, 5)), QDate(2026, 6, 8), QDate(2026, 6, 2), false},
        {"completion when not approved", report(7, std::nullopt, at(2026, 6, 10, 9)), QDate(2026, 6, 10),
         QDate(2026, 6, 10), true},
        {"schedule next", report(8, std::nullopt, std::nullopt, at(2026, 6, 12, 9)), QDate(2026, 6, 10),
         QDate(2026, 6, 10), false},
        {"creation last", report(9, std::nullopt, std::nullopt, std::nullopt, at(2026, 6, 10, 7)),
         QDate(2026, 6, 10), QDate(2026, 6, 10), true},
        // 29 March 2026 has 23 hours in Rome, 25 October 25 hours: a day is
        // not 86,400 s either way.
        {"short day: 00:30 of the day after", report(10, at(2026, 3, 30, 0, 30)), std::nullopt, QDate(2026, 3, 29),
         false},
        {"long day: its last half hour", report(11, at(2026, 10, 25, 23, 30)), std::nullopt, QDate(2026, 10, 25),
         true},
    };
    // Each row is filtered alone, so the size is 1 when kept and 0 when not. The daylight-saving
    // cases catch an end computed as midnight plus 24 hours: for 29 March that is 01:00 on the
    // 30th, which would let 00:30 in, and for 25 October it is 23:00 of the same day, which would
    // drop 23:30.
    for (const auto &c : cases) {
        EXPECT_EQ(filterReportsByPeriod({c.row}, c.from, c.to).size(), c.kept ? 1 : 0) << c.name;
    }
}

TEST(ApprovedReportsTest, NewestReportDateFirstWithTheFallbacks)
{
    const QList<Intervention> reports{
        report(1, at(2026, 6, 1)),
        report(2, std::nullopt, at(2026, 6, 3)),
        report(3, std::nullopt, std::nullopt, at(2026, 6, 2)),
        report(4, std::nullopt, std::nullopt, std::nullopt, at(2026, 6, 4)),
    };
    // Every report takes its date from a different field: 4 June from creation, 3 June from
    // completion, 2 June from the schedule, 1 June from approval. The first three rows share the
    // default creation date of 1 January, so sorting by creation alone could not give this order.
    EXPECT_EQ(idsOf(filterReportsByPeriod(reports, std::nullopt, std::nullopt)), (QList<qint64>{4, 2, 3, 1}));
}

TEST(ApprovedReportsTest, ReportsWithoutAKnownClientGoTogetherUntilTheirClientIsHere)
{
    Intervention first = report(1, at(2026, 6, 1));
    first.clientId = 10;
    Intervention noClient = report(2, at(2026, 6, 2));
    Intervention second = report(3, at(2026, 6, 3));
    second.clientId = 20;
    Intervention third = report(4, at(2026, 6, 4));
    third.clientId = 10;
    const QList<Intervention> reports{first, noClient, second, third};

    // While the clients load, nobody is known.
    const ApprovedReportGroups loading = groupApprovedByClient(reports, {});
    // A client id alone does not make a group; the client must also be in the map. With an empty
    // map even reports 1, 3 and 4 fall into the group without client, so no report is missing
    // while the clients load.
    EXPECT_TRUE(loading.clientIds.isEmpty());
    EXPECT_EQ(idsOf(loading.withoutClient), (QList<qint64>{1, 2, 3, 4}));

    const QHash<qint64, Client> clients{{10, Client{.id = 10, .name = QStringLiteral("Dieci")}},
                                        {20, Client{.id = 20, .name = QStringLiteral("Venti")}}};
    const ApprovedReportGroups loaded = groupApprovedByClient(reports, clients);
    // Grouping follows the order of the input and does not sort: client 10 comes first through
    // report 1, and report 4 joins that group later without moving it. Ordering the groups by
    // client name is checked on the view model further down.
    EXPECT_EQ(loaded.clientIds, (QList<qint64>{10, 20})) << "in the order of their first report";
    EXPECT_EQ(idsOf(loaded.byClient.value(10)), (QList<qint64>{1, 4}));
    EXPECT_EQ(idsOf(loaded.withoutClient), (QList<qint64>{2}));
}

TEST(ApprovalCardTest, TheActivityLineCountsStandardAndCustomRows)
{
    QList<InterventionActivity> standard;
    for (int i = 0; i < 10; ++i) {
        // Ids 0 to 3 are completed, so the standard rows alone give 4 of 10.
        standard.append(InterventionActivity{.id = i, .completed = i < 4});
    }
    const QList<InterventionCustomActivity> custom{InterventionCustomActivity{.id = 1, .completed = true},
                                                   InterventionCustomActivity{.id = 2}};
    using Count = ApprovalsViewModel::ActivityCount;
    // The pair is completed, then total: 4 + 1 done out of 10 + 2 rows. The second custom activity
    // leaves its completed flag at the default and adds to the total only.
    EXPECT_EQ(ApprovalsViewModel::countActivities(standard, custom), (Count{5, 12}));
    EXPECT_EQ(ApprovalsViewModel::countActivities(standard, std::nullopt), (Count{4, 10}))
        << "custom rows still loading count as none";
}

TEST(AttendancePresetTest, PresetsAreWholeLocalDays)
{
    const ScopedTimeZone rome("Europe/Rome");
    // The second date of a period is exclusive: this one runs through 10 June and ends at midnight
    // of the 11th. The expected periods below read the same way, so a single day is written as the
    // 15th to the 16th.
    const AttendancePeriod picked{QDate(2026, 6, 3), QDate(2026, 6, 11)};
    const struct {
        const char *name;
        PeriodPreset preset;
        QDate today;
        AttendancePeriod expected;
    } cases[] = {
        {"day", PeriodPreset::day, QDate(2026, 3, 15), {QDate(2026, 3, 15), QDate(2026, 3, 16)}},
        {"week on a Monday", PeriodPreset::week, QDate(2026, 3, 16), {QDate(2026, 3, 16), QDate(2026, 3, 23)}},
        {"week on a Sunday", PeriodPreset::week, QDate(2026, 3, 15), {QDate(2026, 3, 9), QDate(2026, 3, 16)}},
        {"month", PeriodPreset::month, QDate(2026, 3, 15), {QDate(2026, 3, 1), QDate(2026, 4, 1)}},
        {"month in December", PeriodPreset::month, QDate(2026, 12, 31), {QDate(2026, 12, 1), QDate(2027, 1, 1)}},
        {"custom keeps the period", PeriodPreset::custom, QDate(2026, 3, 15), picked},
    };
    for (const auto &c : cases) {
        // The picked period goes into every call, but only the custom preset may hand it back; the
        // others are computed from today alone. Weeks start on Monday, so Sunday 15 March goes
        // back to the 9th, while Monday the 16th starts its own week.
        EXPECT_EQ(applyPreset(c.preset, c.today, picked), c.expected) << c.name;
    }
    // The week of the change to summer time has 167 hours and still ends at
    // midnight.
    const AttendancePeriod week = applyPreset(PeriodPreset::week, QDate(2026, 3, 29), picked);
    // 29 March is a Sunday, so its week runs from Monday the 23rd to midnight of the 30th. Seven
    // days of 24 hours would be 168 hours; the skipped hour leaves 167. Adding 168 hours to the
    // start would end the week at 01:00.
    EXPECT_EQ(week.to(), at(2026, 3, 30));
    EXPECT_EQ(week.from().secsTo(week.to()), 167 * 3600);
    // The opposite case: this day has 25 hours, and an end 24 hours after its start would fall at
    // 23:00 on the 25th, losing the last hour.
    const AttendancePeriod autumnDay = applyPreset(PeriodPreset::day, QDate(2026, 10, 25), picked);
    EXPECT_EQ(autumnDay.to(), at(2026, 10, 26));
}

// Without a clock-out time the shift is still open. The rounded times equal the real ones, so the
// expected minutes don't depend on rounding. The company code is not set: enough for
// buildSummaries, but a test that stores the row fills it in first.
TechnicianAttendance shift(qint64 technicianId, const QString &storedName, QDateTime in, std::optional<QDateTime> out,
                           int breakMinutes)
{
    TechnicianAttendance row;
    row.id = SyncId::next();
    row.technicianId = technicianId;
    row.technicianName = storedName;
    row.clockInAt = in;
    row.clockInRounded = in;
    row.clockOutAt = out;
    row.clockOutRounded = out;
    row.breakMinutes = breakMinutes;
    return row;
}

// Sets just what the summaries need. A test that stores the expense also gives it a company, the
// shift it belongs to and a creation time.
TechnicianExpense expense(qint64 technicianId, double amount, bool reimbursed = false)
{
    TechnicianExpense row;
    row.id = SyncId::next();
    row.technicianId = technicianId;
    row.amount = amount;
    row.reimbursed = reimbursed;
    return row;
}

TEST(AttendanceSummariesTest, OneSummaryPerTechnicianByNameInLowerCase)
{
    const ScopedTimeZone rome("Europe/Rome");
    const HolidayCalendar &calendar = HolidayCalendar::builtIn();
    const QList<TechnicianAttendance> shifts{
        // Registered: the registry's name wins over the one stored on the shift.
        shift(1, QStringLiteral("Old Name"), at(2026, 3, 10, 8), at(2026, 3, 10, 17), 60),
        shift(1, QStringLiteral("Old Name"), at(2026, 3, 11, 8), std::nullopt, 30),
        // Deleted since: the shift's own name.
        shift(2, QStringLiteral("Rocco Bruno"), at(2026, 3, 10, 22), at(2026, 3, 11, 6), 0),
    };
    const QList<TechnicianExpense> expenses{expense(1, 10.10), expense(1, 0.20), expense(1, 5, true),
                                            expense(3, 7.5)};
    // Only technician 1 is registered. Technician 2 is known by the name on the shift, and
    // technician 3 has neither, so the name comes from the fallback.
    const QHash<qint64, QString> names{{1, QStringLiteral("bianca verdi")}};
    const auto fallback = [](qint64 id) { return QStringLiteral("Tecnico #%1").arg(id); };

    // Run first with default rates, then again on the same rows with a night rate, so that a
    // difference in premium can come only from the rates.
    const QList<TechnicianSummary> none = buildSummaries(shifts, expenses, names, PremiumRates{}, calendar, fallback);
    ASSERT_EQ(none.size(), 3);
    // Sorting by character code would put the capital R before the small b; comparing in lower
    // case puts bianca first.
    EXPECT_EQ(none[0].name, QStringLiteral("bianca verdi")) << "b before R";
    EXPECT_EQ(none[1].name, QStringLiteral("Rocco Bruno"));
    EXPECT_EQ(none[2].name, QStringLiteral("Tecnico #3")) << "expenses only, not registered";
    EXPECT_EQ(none[0].shifts.size(), 2);
    // From 8:00 to 17:00 is 9 hours, less the 60-minute break. The break total below is 60 + 30,
    // because it also takes in the open shift.
    EXPECT_EQ(none[0].workedMinutes, 8 * 60) << "the open shift adds no worked time";
    EXPECT_EQ(none[0].breakMinutes, 90) << "the open shift's break counts";
    EXPECT_EQ(none[0].premiumMinutes, 0);
    // Compared in whole cents because a double holds neither 10.10 nor 0.20 exactly. The expense
    // of 5 is already reimbursed and stays out of the sum.
    EXPECT_EQ(none[0].toReimburseCents(), 1030) << "10.10 + 0.20, exactly";
    EXPECT_EQ(none[1].premiumMinutes, 0) << "no payroll rates, no premium";
    EXPECT_EQ(none[2].shifts.size(), 0);
    EXPECT_EQ(none[2].toReimburseCents(), 750);

    PremiumRates rates;
    rates.nightPercent = 25;
    const QList<TechnicianSummary> night = buildSummaries(shifts, expenses, names, rates, calendar, fallback);
    // The premium is expressed as extra minutes: 22:00 to 6:00 is 480 minutes, and 25 % of that is
    // 120.
    EXPECT_EQ(night[1].premiumMinutes, 120) << "8 night hours at 25 %";
    EXPECT_EQ(night[0].premiumMinutes, 0) << "a day shift and an open one";
}

// ---- view models over a local database ----

class OfficeReviewViewModelTest : public ::testing::Test {
protected:
    // Runs the event loop while it waits, which the view models need to receive their database
    // results. It returns false after 10 seconds, so callers assert on it before they read what
    // they waited for.
    template <typename Condition> static bool waitUntil(Condition condition)
    {
        return QTest::qWaitFor(condition, 10000);
    }

    // Declared before the world so that the fixed time is in force while the world is built and
    // until it is gone. The month that the attendance review opens on follows from this date.
    FakeClock clock{at(2026, 3, 15, 10)};
    OfficeScreenWorld world;
};

TEST_F(OfficeReviewViewModelTest, RequestingChangesStoresTheDefaultNoteForABlankOneAndAPressRunsOnce)
{
    const qint64 id = world.addIntervention(QStringLiteral("Rossi Srl"), at(2026, 3, 14, 9),
                                            ReportApprovalStatus::pendingApproval);
    ApprovalsViewModel approvals(*world.container, world.localizer);
    ASSERT_TRUE(waitUntil([&] { return approvals.cards()->list().size() == 1; }));

    // Spaces and a line break count as blank, so the default note is stored. The report stays
    // pending, which keeps its card in the list with the request shown on it.
    approvals.requestChanges(id, QStringLiteral("  \n "));
    ASSERT_TRUE(waitUntil([&] { return world.intervention(id)->rejectionNote.has_value(); }));
    const QString defaultNote = world.localizer.catalogue().approvalsDefaultNote();
    EXPECT_EQ(world.intervention(id)->rejectionNote, defaultNote);
    EXPECT_EQ(world.intervention(id)->approvalStatus, ReportApprovalStatus::pendingApproval);
    // The stored row and the card are updated separately, so the card needs its own wait. value(0)
    // gives an empty result if the list has no card at that moment, where first() would need one.
    ASSERT_TRUE(waitUntil([&] {
        return approvals.cards()->list().value(0).toMap().value(QStringLiteral("changeRequestText")) ==
               world.localizer.catalogue().approvalsPreviousChanges(defaultNote);
    }));

    // A second press while the approval runs is ignored: the note stays
    // cleared and the report approved.
    approvals.approve(id);
    // Read straight after the call, with no event loop in between: approve() must mark the card
    // busy before it returns, since that is what makes the next press have no effect.
    EXPECT_TRUE(approvals.cards()->list().value(0).toMap().value(QStringLiteral("busy")).toBool());
    approvals.requestChanges(id, QStringLiteral("rifare la foto"));
    ASSERT_TRUE(waitUntil([&] { return approvals.listState() == QStringLiteral("empty"); }));
    // Leaves time for a wrongly accepted second request to reach the database; without the pause
    // the checks below could pass before it had written anything.
    QTest::qWait(200);
    EXPECT_EQ(world.intervention(id)->approvalStatus, ReportApprovalStatus::approved);
    EXPECT_EQ(world.intervention(id)->rejectionNote, std::nullopt);
}

TEST_F(OfficeReviewViewModelTest, TheArchiveGroupsByClientNameWithTheUnknownClientsLast)
{
    const qint64 b = world.addClient(QStringLiteral("b"));
    const qint64 a = world.addClient(QStringLiteral("A"));
    const qint64 c = world.addClient(QStringLiteral("c"));
    // The clients are added as b, A, c, so neither their ids nor the order of arrival matches the
    // expected order by name.
    for (const qint64 clientId : {b, a, c}) {
        Intervention row = report(0, at(2026, 3, 2));
        row.clientId = clientId;
        world.addIntervention(row);
    }
    // This report has no client and is a day newer than the others, yet its group must still come
    // last.
    world.addIntervention(report(0, at(2026, 3, 3)));
    InterventionReportsViewModel archive(*world.container, world.localizer);
    const QStringList expected{QString::number(a), QString::number(b), QString::number(c),
                               InterventionReportsViewModel::kWithoutClientKey};
    // The whole list of keys is compared, not just its size, because reports whose clients have
    // not loaded yet may first stand in the group without client.
    ASSERT_TRUE(waitUntil([&] {
        QStringList keys;
        for (const QVariant &group : archive.groups()->list()) {
            keys << group.toMap().value(QStringLiteral("key")).toString();
        }
        return keys == expected;
    }));
    EXPECT_EQ(archive.groups()->list().last().toMap().value(QStringLiteral("title")),
              world.localizer.catalogue().reportsWithoutClient());
}

TEST_F(OfficeReviewViewModelTest, AReportWhoseActivitiesCannotBeReadIsNotOpenedAndSaysWhy)
{
    const qint64 id = world.addIntervention(report(0, at(2026, 3, 2)));
    // Without their table the activities of the report cannot be read.
    awaitTask(world.database()->customStatement(QStringLiteral("DROP TABLE intervention_activities")));
    InterventionReportsViewModel archive(*world.container, world.localizer);
    ASSERT_TRUE(waitUntil([&] { return !archive.groups()->list().isEmpty(); }));

    ScaffoldMessenger messenger;
    QStringList shown;
    QObject::connect(&messenger, &ScaffoldMessenger::snackBarRequested,
                     [&](const QString &text) { shown << text; });
    // Attached before the report is opened so that the message is caught, and detached before the
    // first assertion: a failed ASSERT leaves the function at once, and the application-wide key
    // would go on pointing to a messenger that is gone.
    appScaffoldMessengerKey().attach(&messenger);
    QQuickItem row;
    QQuickItem screen;
    archive.viewReport(id, &row, &screen);
    const bool said = waitUntil([&] { return !shown.isEmpty(); });
    appScaffoldMessengerKey().attach(nullptr);

    ASSERT_TRUE(said);
    // Only the start of the message is compared, which leaves the database free to word its own
    // error.
    EXPECT_TRUE(shown.first().startsWith(world.localizer.catalogue().commonErrorWithDetail(QString())))
        << shown.first().toStdString();
}

TEST_F(OfficeReviewViewModelTest, TheReviewOpensOnTheMonthAndAPickedEndIncludesItsDay)
{
    OfficeAttendanceViewModel review(*world.container, world.localizer);
    EXPECT_EQ(review.preset(), QStringLiteral("month"));
    EXPECT_EQ(review.period().from(), at(2026, 3, 1));
    EXPECT_EQ(review.period().to(), at(2026, 4, 1));
    // The period ends at midnight of 1 April, but the picker and the text show the last day
    // included, 31 March. Picking an end goes the other way: 10 June is stored as midnight of the
    // 11th. Leaving out either step would move the end by a day each time the picker is used.
    EXPECT_EQ(review.toDate(), QStringLiteral("2026-03-31"));
    EXPECT_EQ(review.toText(), QStringLiteral("31/03/2026"));

    review.pickEnd(QStringLiteral("2026-06-10"));
    EXPECT_EQ(review.preset(), QStringLiteral("custom"));
    EXPECT_EQ(review.period().to(), at(2026, 6, 11));
    EXPECT_EQ(review.period().from(), at(2026, 3, 1)) << "the other side stays";
    EXPECT_EQ(review.toDate(), QStringLiteral("2026-06-10")) << "the picker opens again on 10 June";
    EXPECT_EQ(review.toText(), QStringLiteral("10/06/2026"));

    // The start now lies after the end of 11 June. Such a period has to settle as empty rather
    // than stay loading or turn into an error.
    review.pickStart(QStringLiteral("2026-07-01"));
    ASSERT_TRUE(waitUntil([&] { return review.listState() == QStringLiteral("empty"); }));
}

TEST_F(OfficeReviewViewModelTest, APeriodThatFailedToLoadShowsTheErrorNotTheEmptyText)
{
    awaitTask(world.database()->customStatement(QStringLiteral("DROP TABLE technician_expenses")));
    OfficeAttendanceViewModel review(*world.container, world.localizer);
    // Waits for any state other than loading, so a wrong "empty" fails in the next check with its
    // value shown instead of running into the timeout.
    ASSERT_TRUE(waitUntil([&] { return review.listState() != QStringLiteral("loading"); }));
    EXPECT_EQ(review.listState(), QStringLiteral("error"));
    EXPECT_TRUE(review.errorText().startsWith(world.localizer.catalogue().commonErrorWithDetail(QString())))
        << review.errorText().toStdString();
}

TEST_F(OfficeReviewViewModelTest, MarkingTheExpensesReimbursedTakesTheBadgeAway)
{
    const qint64 technician = world.addTechnician(QStringLiteral("Mario Rossi"));
    TechnicianAttendance row = shift(technician, QStringLiteral("Mario Rossi"), at(2026, 3, 10, 8),
                                     at(2026, 3, 10, 17), 30);
    // shift() leaves the company open; the row gets the world's company here, before it is stored,
    // so that it belongs to the company under test.
    row.companyCode = OfficeScreenWorld::kCompany;
    awaitTask(world.database()->insert(row));
    TechnicianExpense owed = expense(technician, 12.34);
    owed.companyCode = OfficeScreenWorld::kCompany;
    owed.attendanceId = row.id;
    owed.createdAt = at(2026, 3, 10, 17);
    awaitTask(world.database()->insert(owed));

    OfficeAttendanceViewModel review(*world.container, world.localizer);
    ASSERT_TRUE(waitUntil([&] { return review.cards()->list().size() == 1; }));
    const QVariantMap card = review.cards()->list().first().toMap();
    EXPECT_EQ(card.value(QStringLiteral("name")), QStringLiteral("Mario Rossi"));
    EXPECT_TRUE(card.value(QStringLiteral("toReimburseText")).toString().contains(QStringLiteral("12,34")));
    // Opened before the change, so that the end of the test can check that an open detail follows
    // the database without being opened again.
    review.openDetail(technician);
    EXPECT_EQ(review.detail().value(QStringLiteral("expenses")).toList().size(), 1);

    // The id was given by expense() before the row was stored, so it can be used here without
    // reading the row back.
    review.setExpenseReimbursed(owed.id, true);
    // The card itself stays, as its shift still lies in the month; only the amount to reimburse
    // becomes empty.
    ASSERT_TRUE(waitUntil([&] {
        return review.cards()
            ->list()
            .first()
            .toMap()
            .value(QStringLiteral("toReimburseText"))
            .toString()
            .isEmpty();
    }));
    const QVariantMap stored = review.detail().value(QStringLiteral("expenses")).toList().first().toMap();
    EXPECT_TRUE(stored.value(QStringLiteral("reimbursed")).toBool());
    EXPECT_EQ(stored.value(QStringLiteral("statusText")), world.localizer.catalogue().officeAttendanceReimbursed());
}

} // namespace
