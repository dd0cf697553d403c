// The attendance screen's view models: the clock card and its guarded
// button, the workplace check (geofence, permission, missing coordinates,
// settings still loading), clock-in and clock-out with the close-out sheet,
// the sheet's break, expenses and confirm, and the history tiles.
#include "attendance_screen_world.h"

#include "core/holidays/holiday_calendar_provider.h"
#include "core/i18n/app_money.h"
#include "core/i18n/format_duration.h"
#include "features/technician/presentation/widgets/shift_history_tile_view_model.h"

#include <QSignalSpy>

#include <cmath>
#include <numbers>

namespace {

using namespace attendance_screen_testing;

// The workplace the geofence cases register. metresNorth moves away from this point, so a distance
// passed to it is also the distance from the workplace.
constexpr double kWorkLatitude = 45.0;
constexpr double kWorkLongitude = 9.0;

// The point that many metres north of the workplace (along a meridian the
// great-circle distance is the earth radius times the latitude difference).
DevicePosition metresNorth(double metres)
{
    // An arc divided by the radius is an angle in radians, and 180 / pi turns it into degrees. For
    // 100 m this gives 100 / 6371000 = 0.0000157 rad, about 0.0009 degrees, so the latitude
    // becomes 45.0009. The longitude stays fixed because a degree of longitude covers a different
    // length at each latitude.
    return FakeLocationService::at(kWorkLatitude + metres / 6371000.0 * 180.0 / std::numbers::pi,
                                   kWorkLongitude);
}

// Expected texts and rounded times are compared as wall-clock times, so the tests build them in
// the machine's own zone.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// The clock reads 08:10:20 and the shift counts from 08:00. The message names both times, while
// the card's status shows just the recorded one.
TEST(AttendanceViewModelsTest, ClockInShowsTheTimeReadAndRecordedAndTheCardFollows)
{
    AttendanceScreenWorld world(local(2025, 3, 12, 8, 10, 20));
    TechnicianAttendanceViewModel &screen = world.openScreen();
    ClockCardViewModel &card = *screen.clockCard();
    // Waits for the open-shift stream to deliver "none", so that the off-duty texts below are
    // checked against loaded data and not against a screen still loading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.openShift()->hasValue(); }, 5000));
    EXPECT_FALSE(card.onDuty());
    EXPECT_EQ(card.statusText(), world.it().attendanceNoOpenShift());
    EXPECT_EQ(card.buttonText(), world.it().attendanceClockIn());

    // Presses while the first clock-in runs are ignored.
    card.press();
    // Checked without turning the event loop: press must raise the busy flag before it returns, or
    // the next two presses would start clock-ins of their own.
    EXPECT_TRUE(card.busy());
    card.press();
    card.press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.busy(); }, 5000));
    ASSERT_EQ(world.shifts().size(), 1);
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
    const QString time08_10 = world.dates().time(local(2025, 3, 12, 8, 10));
    const QString time08_00 = world.dates().time(local(2025, 3, 12, 8, 0));
    // Comparing the whole list also proves that the ignored presses showed no message of their
    // own.
    EXPECT_EQ(world.snackBars, QStringList{world.it().attendanceClockedIn(time08_10, time08_00)});
    EXPECT_EQ(world.shifts().first().technicianName, QStringLiteral("Luca Verdi"));
    EXPECT_EQ(world.shifts().first().companyCode, kCompany);

    // The end of the action and the card's new state are waited for separately, because the card
    // follows the watched open shift and not the result of the press.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.onDuty(); }, 5000));
    EXPECT_EQ(card.statusText(), world.it().attendanceOnDutySince(time08_00));
    EXPECT_EQ(card.buttonText(), world.it().attendanceClockOut());
}

TEST(AttendanceViewModelsTest, WorkplaceCheckWithTheGeofence)
{
    struct Case {
        const char *name;
        double metres;
        bool allowed;
    };
    // The two distances lie 0.4 m either side of the radius, and both round to 100 whole metres.
    // The decision must therefore use the unrounded distance: comparing rounded values would give
    // both cases the same answer.
    const Case cases[] = {{"99.6 m inside a 100 m radius", 99.6, true}, {"100.4 m outside it", 100.4, false}};
    for (const Case &c : cases) {
        // A new world for each case keeps the shift and the dialogs of one out of the counts of
        // the next.
        AttendanceScreenWorld world(local(2025, 3, 12, 8, 10));
        world.setAttendanceSettings(true, kWorkLatitude, kWorkLongitude, 100);
        world.location->position = metresNorth(c.metres);
        TechnicianAttendanceViewModel &screen = world.openScreen();
        screen.clockCard()->press();
        if (c.allowed) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.clockCard()->busy(); }, 5000)) << c.name;
            EXPECT_EQ(world.shifts().size(), 1) << c.name;
            EXPECT_TRUE(world.wrongPlaceDialogs.isEmpty()) << c.name;
            continue;
        }
        // Waits for the dialog and not for the end of the action, since a refused press stays busy
        // until the dialog is closed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !world.wrongPlaceDialogs.isEmpty(); }, 5000)) << c.name;
        const WrongPlaceDialog dialog = world.wrongPlaceDialogs.first();
        EXPECT_EQ(dialog.title, world.it().attendanceWrongPlaceTitle());
        // The first number is the measured distance in whole metres (100.4 becomes 100), the
        // second the radius.
        EXPECT_EQ(dialog.body, world.it().attendanceWrongPlaceBody(100, 100));
        EXPECT_EQ(dialog.button, world.it().commonUnderstood());
        // The action waits for the dialog to close; nothing is written.
        QTest::qWait(20);
        EXPECT_TRUE(screen.clockCard()->busy());
        // The world records the dialog but leaves it open, so the test plays the view and reports
        // the closing. Without this call the card would stay busy and the wait below would time
        // out.
        screen.wrongPlaceDialogClosed();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.clockCard()->busy(); }, 5000));
        EXPECT_TRUE(world.shifts().isEmpty()) << c.name;
        EXPECT_TRUE(world.snackBars.isEmpty()) << c.name;
    }
}

TEST(AttendanceViewModelsTest, WorkplaceCheckWithoutPermissionOrWithoutCoordinates)
{
    {
        // Denied permission: only the location message, no dialog, nothing written.
        AttendanceScreenWorld world(local(2025, 3, 12, 8, 10));
        world.setAttendanceSettings(true, kWorkLatitude, kWorkLongitude);
        world.location->permission = LocationPermission::denied;
        // The first status is denied and so is the answer to the request, so asking the user again
        // does not get the check any further.
        world.location->requestAnswers = {LocationPermission::denied};
        world.openScreen();
        ASSERT_TRUE(world.pressAndWait());
        EXPECT_EQ(world.snackBars, QStringList{world.it().gpsUnavailable(world.it().gpsPermissionDenied())});
        EXPECT_TRUE(world.wrongPlaceDialogs.isEmpty());
        EXPECT_TRUE(world.shifts().isEmpty());
    }
    {
        // The check is on but the workplace has no longitude: allowed without a position.
        AttendanceScreenWorld world(local(2025, 3, 12, 8, 10));
        world.setAttendanceSettings(true, kWorkLatitude, std::nullopt);
        // Five kilometres away, far outside the radius: if the press is allowed, it is because the
        // check was skipped and not because the position passed it.
        world.location->position = metresNorth(5000);
        world.openScreen();
        ASSERT_TRUE(world.pressAndWait());
        EXPECT_EQ(world.shifts().size(), 1);
        // No position and no permission was asked for, so the missing coordinate is noticed before
        // the location service is used and the user sees no needless permission prompt.
        EXPECT_EQ(world.location->positionRequests, 0);
        EXPECT_EQ(world.location->permissionRequests, 0);
    }
}

// A press that comes before the settings must be held until they arrive. Treating "not loaded yet"
// as "check is off" would let a technician 250 m away clock in.
TEST(AttendanceViewModelsTest, TheCheckWaitsForTheSettingsInsteadOfAllowingWhileTheyLoad)
{
    AttendanceScreenWorld world(local(2025, 3, 12, 8, 10));
    world.setAttendanceSettings(true, kWorkLatitude, kWorkLongitude);
    world.location->position = metresNorth(250);
    TechnicianAttendanceViewModel &screen = world.openScreen();
    // Pressed at once, while the settings are still loading.
    ASSERT_TRUE(world.container->read(companyAttendanceSettingsProvider).isLoading());
    // Nothing between the loading check above and this press turns the event loop, so the settings
    // cannot arrive in between.
    screen.clockCard()->press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.wrongPlaceDialogs.isEmpty(); }, 5000));
    // No radius was passed to setAttendanceSettings, and the text shows that 100 m applies.
    EXPECT_EQ(world.wrongPlaceDialogs.first().body, world.it().attendanceWrongPlaceBody(250, 100));
    screen.wrongPlaceDialogClosed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.clockCard()->busy(); }, 5000));
    EXPECT_TRUE(world.shifts().isEmpty());
}

// The whole clock-out: the press opens the sheet, the sheet collects break and expenses, confirm
// writes them, and the card is released once the sheet has closed.
TEST(AttendanceViewModelsTest, ClockOutOpensOneSheetAndConfirmStoresBreakAndExpenses)
{
    AttendanceScreenWorld world(local(2025, 3, 12, 8, 0));
    TechnicianAttendanceViewModel &screen = world.openScreen();
    ASSERT_TRUE(world.pressAndWait());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.clockCard()->onDuty(); }, 5000));

    // The clock moves on only after the clock-in has been stored. The clock-out then reads 17:05,
    // which is recorded as 17:00.
    world.clock.set(local(2025, 3, 12, 17, 5));
    screen.clockCard()->press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.sheets.size() == 1; }, 5000));
    // The sheet is open: the action still runs, and further presses do nothing.
    screen.clockCard()->press();
    // Gives a wrongly started second clock-out time to open its sheet before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(world.sheets.size(), 1);
    EXPECT_TRUE(screen.clockCard()->busy());

    // The world holds a guarded pointer that becomes null when the sheet goes away, but this plain
    // reference does not. It must not be used once the clock-out has ended, which is why the
    // checks after confirm read the database and the card.
    ShiftCloseoutSheetViewModel &sheet = *world.sheets.first();
    const AppDates dates = world.dates();
    // The end time already stands in the title before anything is confirmed, in its rounded form:
    // 17:00 for a clock read at 17:05.
    EXPECT_EQ(sheet.titleText(), world.it().shiftCloseoutShift(dates.time(local(2025, 3, 12, 8, 0)),
                                                               dates.time(local(2025, 3, 12, 17, 0))));
    // The break: on gives 30, three presses of plus 120.
    sheet.setBreakTaken(true);
    for (int i = 0; i < 3; ++i) {
        sheet.increaseBreak();
    }
    EXPECT_EQ(sheet.breakMinutes(), 120);
    // Expenses: the receipt reminder first, the switch after it.
    QStringList reminders;
    // Connected before the switch is touched, because the reminder is requested during
    // setExpensesOn itself and a later connection would miss it.
    QObject::connect(
        &sheet, &ShiftCloseoutSheetViewModel::receiptReminderRequested,
        [&](const QString &title, const QString &, const QString &) { reminders.append(title); });
    QStringList sheetSnacks;
    QObject::connect(&sheet, &ShiftCloseoutSheetViewModel::snackBarRequested,
                     [&](const QString &text) { sheetSnacks.append(text); });
    sheet.setExpensesOn(true);
    // Asking for expenses leaves the switch off until the reminder has been closed;
    // receiptReminderClosed is what turns it on.
    EXPECT_FALSE(sheet.expensesOn());
    sheet.receiptReminderClosed();
    EXPECT_TRUE(sheet.expensesOn());
    sheet.setAmountText(QStringLiteral("12,50"));
    sheet.setDescriptionText(QStringLiteral("  Pranzo "));
    sheet.addDraft();
    // A zero amount gives one message and no draft, so of the three addDraft calls two leave a
    // draft.
    sheet.setAmountText(QStringLiteral("0"));
    sheet.addDraft();
    EXPECT_EQ(sheetSnacks, QStringList{world.it().shiftCloseoutInvalidAmount()});
    sheet.setAmountText(QStringLiteral("3"));
    // A description of blanks is stored as none, while "  Pranzo " above loses its outer blanks.
    sheet.setDescriptionText(QStringLiteral("   "));
    sheet.addDraft();
    // Off and on again: no second reminder; the drafts stay.
    sheet.setExpensesOn(false);
    sheet.setExpensesOn(true);
    EXPECT_EQ(reminders.size(), 1);
    EXPECT_EQ(sheet.draftExpenses().size(), 2);

    sheet.confirm();
    // The world closes the sheet by itself on confirm unless closeSheetsOnConfirm is turned off,
    // so the action can end here without a call to viewClosed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.clockCard()->busy(); }, 5000));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
    const QList<TechnicianAttendance> shifts = world.shifts();
    ASSERT_EQ(shifts.size(), 1);
    EXPECT_EQ(shifts.first().breakMinutes, 120);
    EXPECT_EQ(shifts.first().clockOutRounded, std::optional(local(2025, 3, 12, 17, 0)));
    const QList<TechnicianExpense> expenses = world.expenses();
    ASSERT_EQ(expenses.size(), 2);
    // The typed "12,50" is read with a decimal comma and stored as 12.5, and the expenses come
    // back in the order they were added.
    EXPECT_DOUBLE_EQ(expenses[0].amount, 12.5);
    EXPECT_EQ(expenses[0].description, std::optional(QStringLiteral("Pranzo")));
    EXPECT_DOUBLE_EQ(expenses[1].amount, 3.0);
    EXPECT_EQ(expenses[1].description, std::nullopt);
    // The test gave the sheet just amounts and descriptions; technician and company are filled in
    // on the way to the database.
    EXPECT_EQ(expenses[0].technicianId, kTechnicianId);
    EXPECT_EQ(expenses[0].companyCode, kCompany);
    EXPECT_FALSE(screen.clockCard()->onDuty());
}

// Storing and closing are two steps. The closed signal asks the view to take the sheet away, and
// the clock-out goes on waiting until viewClosed reports that it is gone.
TEST(AttendanceViewModelsTest, TheClockOutEndsWhenTheViewHasClosedTheSheet)
{
    AttendanceScreenWorld world(local(2025, 3, 12, 8, 0));
    // Stops the world from closing the sheet, so that the time between the closed signal and
    // viewClosed can be examined.
    world.closeSheetsOnConfirm = false;
    TechnicianAttendanceViewModel &screen = world.openScreen();
    ASSERT_TRUE(world.pressAndWait());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.clockCard()->onDuty(); }, 5000));
    world.clock.set(local(2025, 3, 12, 17, 0));
    screen.clockCard()->press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.sheets.size() == 1; }, 5000));
    ShiftCloseoutSheetViewModel &sheet = *world.sheets.first();
    QSignalSpy closed(&sheet, &ShiftCloseoutSheetViewModel::closed);
    // The expenses switch is still off here: addDraft works without it, and confirm stores the
    // draft all the same, as the count at the end shows.
    sheet.setAmountText(QStringLiteral("4"));
    sheet.addDraft();
    sheet.confirm();
    // One closed signal means the data is stored. It does not mean that the clock-out has
    // finished, so the card is checked separately below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.count() == 1; }, 5000));
    EXPECT_FALSE(sheet.saving());
    // The sheet is closing: the view model stays for it, a further confirm
    // or draft changes nothing, and the clock-out still waits.
    sheet.setAmountText(QStringLiteral("9"));
    sheet.addDraft();
    sheet.confirm();
    QTest::qWait(50);
    // The draft of 4 left the list when it was stored, and the 9 was not taken up because the
    // sheet is already closing.
    EXPECT_TRUE(sheet.draftExpenses().isEmpty());
    EXPECT_FALSE(sheet.saving());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(screen.clockCard()->busy());
    // The view may still be showing the sheet during its closing, so the view model has to outlive
    // its own closed signal.
    ASSERT_FALSE(world.sheets.first().isNull());

    sheet.viewClosed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.clockCard()->busy(); }, 5000));
    // The view model may be destroyed a little after the action ends, hence a wait of its own.
    // From here on the sheet reference is dangling.
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.sheets.first().isNull(); }, 5000));
    EXPECT_EQ(world.expenses().size(), 1);
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

TEST(AttendanceViewModelsTest, AmountsAreReadStrictlyInCents)
{
    struct Case {
        const char *text;
        // No value means the text is refused, which differs from an amount of zero: "0" and "0,00"
        // are refused too.
        std::optional<qint64> cents;
    };
    // Accepted are one to nine digits, optionally followed by a comma or point and one or two
    // decimals, with blanks around them ignored. A single decimal counts as tenths, so "12.5" is
    // 1250 cents. Signs, exponents, thousands separators and a missing digit on either side of the
    // separator are refused. The largest amount, 99999999999 cents, does not fit in 32 bits.
    const Case cases[] = {
        {"12,50", 1250},
        {"12.5", 1250},
        {"12", 1200},
        {" 7,05 ", 705},
        {"0,01", 1},
        {"007", 700},
        {"999999999,99", 99999999999},
        {"0", std::nullopt},
        {"0,00", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"1e3", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"12,345", std::nullopt},
        {"1.234,5", std::nullopt},
        {"12,", std::nullopt},
        {",5", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1000000000", std::nullopt},
        {"١٢", std::nullopt},
    };
    for (const Case &c : cases) {
        // The texts are decoded as UTF-8 because one row holds Arabic-Indic digits, which are
        // digits to Unicode but are refused here.
        EXPECT_EQ(parseExpenseAmountCents(QString::fromUtf8(c.text)), c.cents) << c.text;
    }
}

// A repository whose addExpense fails once, at the given call.
class FlakyRepository final : public AttendanceRepository {
public:
    // Counted over the life of the repository and not per confirm. With three drafts, the first
    // confirm makes calls 1 and 2 and stops at the failure; the retry makes calls 3 and 4 and
    // succeeds.
    int failAt = 2;
    QList<std::pair<double, std::optional<QString>>> stored;
    QList<qint64> breaks;
    int calls = 0;

    // The retry test looks at setBreakMinutes and addExpense; the other overrides just satisfy the
    // interface with empty results.
    Stream<std::optional<TechnicianAttendance>> watchOpenShift(qint64) override { return {}; }
    Stream<QList<TechnicianAttendance>> watchHistory(qint64) override { return {}; }
    QCoro::Task<TechnicianAttendance> clockIn(QString, qint64, QString) override { co_return {}; }
    QCoro::Task<TechnicianAttendance> clockOut(qint64, qint64) override { co_return {}; }
    QCoro::Task<void> setBreakMinutes(qint64, qint64 minutes) override
    {
        breaks.append(minutes);
        co_return;
    }
    QCoro::Task<void> addExpense(qint64, QString, qint64, double amount,
                                 std::optional<QString> description) override
    {
        // The call is counted before the comparison and the throw comes before the append, so a
        // failed call leaves nothing in stored. The exception reaches the caller when it awaits
        // the task.
        if (++calls == failAt) {
            throw std::runtime_error("disk full");
        }
        stored.append({amount, description});
        co_return;
    }
    QCoro::Task<void> deleteShift(qint64, qint64) override { co_return; }
};

// Each draft leaves the list as soon as it is stored, so a second confirm goes on where the first
// one failed. Starting over with the full list would store the 1 twice.
TEST(AttendanceViewModelsTest, ConfirmStoresEachDraftOnceAcrossARetry)
{
    AttendanceScreenWorld world(local(2025, 3, 12, 17, 0));
    auto repository = std::make_shared<FlakyRepository>();
    TechnicianAttendance shift;
    shift.id = 99;
    shift.clockInRounded = local(2025, 3, 12, 8, 0);
    shift.clockOutRounded = local(2025, 3, 12, 17, 0);
    // The sheet is built without a screen or a clock card, so the repository passed in here is the
    // one that receives its writes.
    ShiftCloseoutSheetViewModel sheet(*world.container, world.localizer, shift, nullptr, repository);
    bool closed = false;
    QObject::connect(&sheet, &ShiftCloseoutSheetViewModel::closed, [&] { closed = true; });
    // Break chosen as 90, then switched off: 0 is stored.
    sheet.setBreakTaken(true);
    sheet.increaseBreak();
    sheet.increaseBreak();
    EXPECT_EQ(sheet.breakMinutes(), 90);
    // Switching the break off overrides the 90 minutes chosen before.
    sheet.setBreakTaken(false);
    for (const char *amount : {"1", "2", "3"}) {
        sheet.setAmountText(QString::fromLatin1(amount));
        sheet.addDraft();
    }
    sheet.confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.saving(); }, 5000));
    EXPECT_FALSE(closed);
    // The failure is reported through the uncaught-error hook, and the sheet stays open with the
    // drafts 2 and 3 for another try.
    EXPECT_EQ(world.uncaughtErrors.size(), 1);
    EXPECT_EQ(sheet.draftExpenses().size(), 2); // the first was stored and left the list

    sheet.confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 5000));
    const QList<std::pair<double, std::optional<QString>>> expected{
        {1.0, std::nullopt}, {2.0, std::nullopt}, {3.0, std::nullopt}};
    EXPECT_EQ(repository->stored, expected);
    // One entry per confirm. The first is there although that confirm failed at an expense, so the
    // break is written before the drafts. Writing it again is harmless because it sets a value and
    // does not add to one.
    EXPECT_EQ(repository->breaks, (QList<qint64>{0, 0}));
    EXPECT_FALSE(sheet.saving());
}

TEST(AttendanceViewModelsTest, BreakStepsStayWithinHalfAnHourAndFourHours)
{
    AttendanceScreenWorld world(local(2025, 3, 12, 17, 0));
    ShiftCloseoutSheetViewModel sheet(*world.container, world.localizer, TechnicianAttendance{});
    sheet.setBreakTaken(true);
    EXPECT_EQ(sheet.breakMinutes(), 30);
    EXPECT_FALSE(sheet.canDecreaseBreak());
    // At the lower limit the step does nothing, even if the view calls it while the button should
    // be disabled.
    sheet.decreaseBreak();
    EXPECT_EQ(sheet.breakMinutes(), 30);
    // Seven presses lead from 30 to 240 in steps of 30; the button must stay enabled before each
    // of them, including the last.
    for (int expected = 60; expected <= 240; expected += 30) {
        EXPECT_TRUE(sheet.canIncreaseBreak());
        sheet.increaseBreak();
        EXPECT_EQ(sheet.breakMinutes(), expected);
    }
    EXPECT_FALSE(sheet.canIncreaseBreak());
    sheet.increaseBreak();
    EXPECT_EQ(sheet.breakMinutes(), 240);
    // Turning the switch on again starts at 30.
    sheet.setBreakTaken(false);
    // The 240 minutes chosen before are forgotten, not restored.
    sheet.setBreakTaken(true);
    EXPECT_EQ(sheet.breakMinutes(), 30);
    EXPECT_EQ(sheet.breakText(), formatDuration(world.it(), 30));
}

// Two shifts and an expense are written straight to the database, so the tiles are tested on rows
// whose read and recorded times differ in a known way.
TEST(AttendanceViewModelsTest, HistoryTilesShowTheShiftAndDeleteIt)
{
    AttendanceScreenWorld world(local(2025, 3, 12, 17, 0));
    TechnicianAttendanceViewModel &screen = world.openScreen();
    // Read times 08:05 to 17:20, recorded times 08:00 to 17:30. The difference shows which pair a
    // tile uses.
    const qint64 closedId = awaitTask(world.database->insert(TechnicianAttendancesCompanion::insert(
        kTechnicianId, QStringLiteral("Luca Verdi"), local(2025, 3, 11, 8, 5), local(2025, 3, 11, 8, 0),
        {.companyCode = kCompany,
         .clockOutAt = std::optional(local(2025, 3, 11, 17, 20)),
         .clockOutRounded = std::optional(local(2025, 3, 11, 17, 30)),
         .breakMinutes = 45})));
    awaitTask(world.database->insert(TechnicianAttendancesCompanion::insert(
        kTechnicianId, QStringLiteral("Luca Verdi"), local(2025, 3, 12, 8, 0), local(2025, 3, 12, 8, 0),
        {.companyCode = kCompany})));
    // Attached to the closed shift, to show later that deleting the shift takes its expenses
    // along.
    awaitTask(world.database->insert(
        TechnicianExpensesCompanion::insert(closedId, kTechnicianId, 4.5, {.companyCode = kCompany})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.history()->value().toList().size() == 2; }, 5000));
    const QVariantList rows = screen.history()->value().toList();

    ShiftHistoryTileViewModel open;
    open.setScreen(&screen);
    open.setShift(rows[0]); // newest clock-in first
    const AppDates dates = world.dates();
    const auto at = [&](const QDateTime &t) { return dates.dayMonth(t) + QLatin1Char(' ') + dates.time(t); };
    EXPECT_EQ(open.titleText(), at(local(2025, 3, 12, 8, 0)) + QStringLiteral(" \u2192 -"));
    EXPECT_EQ(open.workedText(), world.it().attendanceInProgress());
    // The open shift was inserted without a break, and its tile shows no text at all instead of a
    // duration of zero.
    EXPECT_EQ(open.breakText(), QString());

    ShiftHistoryTileViewModel closed;
    closed.setScreen(&screen);
    closed.setShift(rows[1]);
    EXPECT_EQ(closed.titleText(),
              at(local(2025, 3, 11, 8, 0)) + QStringLiteral(" \u2192 ") + at(local(2025, 3, 11, 17, 30)));
    EXPECT_EQ(closed.breakText(), world.it().attendanceBreak(formatDuration(world.it(), 45)));
    // Worked time comes from the recorded times less the break: 08:00 to 17:30 is 570 minutes,
    // minus 45 leaves 525. The read times would give 555 - 45 = 510.
    EXPECT_EQ(closed.workedText(), formatDuration(world.it(), 525));

    QStringList bodies;
    QObject::connect(
        &closed, &ShiftHistoryTileViewModel::deleteDialogRequested,
        [&](const QString &, const QString &body, const QString &, const QString &) { bodies.append(body); });
    // Requesting a deletion just asks the view for a dialog; the row is removed by confirmDelete.
    // The dialog names the shift by its recorded start.
    closed.requestDelete();
    EXPECT_EQ(bodies, QStringList{world.it().attendanceDeleteBody(at(local(2025, 3, 11, 8, 0)))});
    closed.confirmDelete();
    // The deletion is noticed through the watched history, so the tile's screen updates without
    // being reloaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.history()->value().toList().size() == 1; }, 5000));
    EXPECT_TRUE(world.expenses().isEmpty());
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

} // namespace

namespace {

using namespace attendance_screen_testing;

TEST(AttendanceViewModelsTest, WithoutATechnicianTheListsShowTheError)
{
    AttendanceScreenWorld world(QDateTime(QDate(2025, 3, 12), QTime(8, 0)));
    AppSession office;
    office.role = AppRole::office;
    office.companyCode = kCompany;
    // The session is replaced before the screen opens, so the lists are built without a technician
    // from the start. The checks below do not wait, so the error must be there at once.
    world.container->notifier(sessionProvider).setState(office);
    TechnicianAttendanceViewModel &screen = world.openScreen();
    ASSERT_TRUE(screen.openShift()->hasError());
    EXPECT_EQ(screen.openShift()->error(),
              world.it().commonErrorWithDetail(QString::fromUtf8(NoTechnicianSessionError().what())));
    EXPECT_TRUE(screen.history()->hasError());
}

// Both the currency and the calendar are derived from database rows, and an already open sheet
// must follow when those rows arrive.
TEST(AttendanceViewModelsTest, TheSheetShowsMoneyInTheCompanyCurrencyAndTheCalendarFollowsConfirmedHolidays)
{
    AttendanceScreenWorld world(QDateTime(QDate(2025, 3, 12), QTime(17, 0)));
    TechnicianAttendance shift;
    shift.clockInRounded = QDateTime(QDate(2025, 3, 12), QTime(8, 0));
    ShiftCloseoutSheetViewModel sheet(*world.container, world.localizer, shift);
    // Without a settings row: euro.
    Subscription currency = world.container->listen(companyCurrencyProvider, [](const QString &) {});
    EXPECT_EQ(world.container->read(companyCurrencyProvider), QStringLiteral("EUR"));
    EXPECT_EQ(sheet.amountLabel(), world.it().shiftCloseoutAmountIn(QStringLiteral("€")));
    // The shift has no recorded end, so a dash takes its place in the title.
    EXPECT_EQ(sheet.titleText(),
              world.it().shiftCloseoutShift(world.dates().time(shift.clockInRounded), QStringLiteral("-")));

    // A company in Switzerland counts in francs; the open sheet follows.
    QSignalSpy textsChanged(&sheet, &ShiftCloseoutSheetViewModel::textsChanged);
    // The row id is computed from a fixed name and the company, so a company has one settings row.
    // The country code in it is what moves the currency from euro to francs.
    awaitTask(world.database->insert(CompanyAttendanceSettingsCompanion::insert(
        {.id = SyncId::forCompanySingleton(QStringLiteral("attendance"), kCompany),
         .companyCode = kCompany,
         .holidayCountryCode = QStringLiteral("CH")})));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return world.container->read(companyCurrencyProvider) == QLatin1String("CHF"); }, 5000));
    // At least one signal, since how often the texts are announced is not part of the rule.
    EXPECT_GE(textsChanged.count(), 1);
    EXPECT_EQ(sheet.amountLabel(), world.it().shiftCloseoutAmountIn(AttendanceTexts(*world.container,
                                                                                     world.localizer)
                                                                           .currencySymbol()));
    // The expected label above is built with the same currency lookup as the sheet's own, so this
    // check is needed to rule out that both still say euro.
    EXPECT_NE(sheet.amountLabel(), world.it().shiftCloseoutAmountIn(QStringLiteral("€")));
    sheet.setAmountText(QStringLiteral("12,50"));
    sheet.addDraft();
    EXPECT_EQ(sheet.drafts().first().toMap().value(QStringLiteral("amountText")).toString(),
              AppMoney(QStringLiteral("it"), QStringLiteral("CHF")).format(12.5));

    // One confirmed holiday switches the calendar to the company's own days.
    Subscription calendar = world.container->listen(holidayCalendarProvider, [](const HolidayCalendar &) {});
    EXPECT_TRUE(world.container->read(holidayCalendarProvider).usesBuiltIn());
    CompanyHoliday holiday;
    holiday.id = 1;
    holiday.companyCode = kCompany;
    holiday.date = QDateTime(QDate(2025, 8, 15), QTime(0, 0));
    holiday.name = QStringLiteral("Ferragosto");
    // Just confirmed holidays switch the calendar, so the status matters as much as the date.
    holiday.status = HolidayStatus::confirmed;
    holiday.updatedAt = holiday.date;
    awaitTask(world.database->insert(holiday));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !world.container->read(holidayCalendarProvider).usesBuiltIn(); }, 5000));
    // The company's days replace the built-in ones and are not merged with them: with 15 August as
    // the one confirmed day, Christmas is no holiday.
    EXPECT_FALSE(world.container->read(holidayCalendarProvider).isHoliday(QDate(2025, 12, 25)));
}

} // namespace
