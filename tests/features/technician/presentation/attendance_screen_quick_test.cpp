// The attendance screen driven in a Qt Quick window with mouse and keys:
// clock-in shows the snack bar and the card turns to on duty; clock-out
// opens the close-out sheet, where the break switch and three presses of
// plus give 120 minutes, the expenses switch shows the receipt reminder
// once, "12,50" is added as a draft and "0" is refused with its snack bar
// above the sheet; confirm stores it all and closes the sheet; the shift is
// then deleted from its tile. A sheet that goes with the screen ends the
// clock-out. A clock-in away from the workplace shows the wrong-place dialog
// and writes nothing.
#include "attendance_screen_window.h"

#include "core/i18n/format_duration.h"
#include "features/technician/presentation/widgets/attendance_texts.h"

#include <QQuickStyle>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <numbers>

using namespace render_support;
using namespace attendance_screen_testing;

namespace {

// Plays a technician's working day through the real window and compares three things after each
// step: the texts on screen, the state of the clock card, and the rows the world has stored. Each
// test calls show() first, because the view and its window do not exist before that. Results
// arrive through the event loop, so most steps wait for a condition before the next click.
// Expected texts come from the same localizer the screen uses, so the tests check which message
// appears and with which values, not its wording.
QDateTime local(int h, int mi, int s = 0)
{
    return QDateTime(QDate(2025, 3, 12), QTime(h, mi, s), Qt::LocalTime);
}

// Each test gets a new fixture, and with it a new world with no shifts and a clock at its start
// time.
class AttendanceScreenQuickTest : public ::testing::Test {
protected:
    // Qt Quick Controls takes its style when the first control is loaded, so it has to be set
    // before any window is made.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    // Returns void because the ASSERT macros leave the function with a plain return.
    void show()
    {
        view.emplace(world, QSize(800, 1000));
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
        // The button may not exist yet while the screen loads, so the lookup is tested before its
        // visibility is read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(window(), QStringLiteral("clockButton")) &&
                                                 findItem(window(), QStringLiteral("clockButton"))->isVisible(); },
                                    5000));
    }
    // The window goes while the world it shows is still there. A test may have reset the view
    // itself; a second reset does nothing.
    void TearDown() override { view.reset(); }

    QQuickWindow *window() const { return view->window; }
    // Looks the item up anew at each call, so it also serves to ask whether a draft row has
    // appeared or is still absent.
    QQuickItem *inSheet(const char *name) const { return view->inPopup("closeoutSheet", name); }
    void clickInSheet(const char *name)
    {
        QQuickItem *target = inSheet(name);
        ASSERT_TRUE(target) << name;
        click(window(), target);
    }
    // Keys go to the item with the focus, so typing waits until the click has moved it to the
    // field.
    void typeInto(QQuickItem *field, const QString &text)
    {
        ASSERT_TRUE(field);
        click(window(), field);
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasActiveFocus(); }, 2000));
        // Each character is sent as one Latin-1 key, so the text must stay within that set, as
        // "12,50" and "Pranzo" do.
        for (const QChar c : text) {
            QTest::keyClick(window(), c.toLatin1());
        }
    }
    // Reads the snack bar of the page. The sheet has one of its own, found under
    // closeoutSnackBars.
    QString snackBar() const
    {
        return item(window(), QStringLiteral("snackHost"))->property("currentText").toString();
    }

    // Declared before the view so that it is destroyed after it. 08:10:20 lies off the recorded
    // 08:00, which lets the tests tell the real time from the rounded one.
    AttendanceScreenWorld world{local(8, 10, 20)};
    std::optional<AttendanceScreenView> view;
};

TEST_F(AttendanceScreenQuickTest, ClockInClockOutCloseOutAndDeleteTheShift)
{
    show();
    const AppLocalizations &it = world.it();
    const AppDates dates = world.dates();
    EXPECT_EQ(view->text("clockStatusText"), it.attendanceNoOpenShift());
    EXPECT_EQ(view->text("clockButtonText"), it.attendanceClockIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(window(), QStringLiteral("historyEmpty"))->isVisible(); }, 5000));

    // Clock-in at 08:10, recorded as 08:00.
    click(window(), item(window(), QStringLiteral("clockButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->text("clockButtonText") == it.attendanceClockOut(); }, 5000));
    // The card shows the rounded time, while the snack bar names both the real 08:10 and the
    // recorded 08:00.
    EXPECT_EQ(view->text("clockStatusText"), it.attendanceOnDutySince(dates.time(local(8, 0))));
    EXPECT_EQ(snackBar(), it.attendanceClockedIn(dates.time(local(8, 10)), dates.time(local(8, 0))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(window(), QStringLiteral("shiftTile0")); }, 5000));
    EXPECT_EQ(view->text("shiftWorked"), it.attendanceInProgress());
    EXPECT_EQ(world.shifts().size(), 1);

    // Clock-out at 17:05: one press, one sheet.
    world.clock.set(local(17, 5));
    click(window(), item(window(), QStringLiteral("clockButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return AttendanceScreenView::isOpen(view->popup("closeoutSheet")); }, 5000));
    // A second press while the sheet is open. The short wait gives a second sheet the time to
    // appear before they are counted.
    click(window(), item(window(), QStringLiteral("clockButton")));
    QTest::qWait(50);
    EXPECT_EQ(world.sheets.size(), 1);
    // The pointer turns null once the popup is destroyed, which the test later uses to see that
    // the sheet is really gone and not just hidden.
    QPointer<QObject> sheet = view->popup("closeoutSheet");
    // The press at 17:05 is recorded as 17:00, and the title shows the rounded times.
    EXPECT_EQ(inSheet("closeoutTitle")->property("text").toString(),
              it.shiftCloseoutShift(dates.time(local(8, 0)), dates.time(local(17, 0))));

    // The break: the switch gives 30 minutes, three presses of plus 120.
    EXPECT_FALSE(inSheet("breakStepper")->isVisible());
    clickInSheet("breakSwitch");
    ASSERT_TRUE(inSheet("breakStepper")->isVisible());
    // The break starts at 30 minutes, which is also its lowest value, so minus is off. Each plus
    // adds 30: 60, 90, then 120, where both buttons work.
    EXPECT_EQ(inSheet("breakValue")->property("text").toString(), formatDuration(it, 30));
    EXPECT_FALSE(inSheet("breakMinus")->isEnabled());
    for (int i = 0; i < 3; ++i) {
        clickInSheet("breakPlus");
    }
    EXPECT_EQ(inSheet("breakValue")->property("text").toString(), formatDuration(it, 120));
    EXPECT_TRUE(inSheet("breakMinus")->isEnabled());
    EXPECT_TRUE(inSheet("breakPlus")->isEnabled());

    // The expenses: the receipt reminder first, once.
    QObject *reminder = view->popup("receiptReminder");
    ASSERT_TRUE(reminder);
    // The spy is set before the first click so that it counts that opening too. The reminder is
    // known here only as a QObject, hence the signal by name.
    QSignalSpy reminderOpened(reminder, SIGNAL(opened()));
    clickInSheet("expensesSwitch");
    ASSERT_TRUE(QTest::qWaitFor([&] { return AttendanceScreenView::isOpen(reminder); }, 5000));
    // The switch stays off while the reminder is open and turns on once it is closed.
    EXPECT_FALSE(inSheet("expensesSwitch")->property("checked").toBool());
    EXPECT_EQ(reminder->property("title").toString(), it.shiftCloseoutKeepReceiptTitle());
    click(window(), view->inPopup("receiptReminder", "noticeButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reminder->property("visible").toBool(); }, 5000));
    EXPECT_TRUE(inSheet("expensesSwitch")->property("checked").toBool());
    ASSERT_TRUE(inSheet("expensesPart")->isVisible());
    clickInSheet("expensesSwitch");
    EXPECT_FALSE(inSheet("expensesPart")->isVisible());
    clickInSheet("expensesSwitch");
    // A second reminder would need a moment to open; after this wait the count must still be 1.
    QTest::qWait(100);
    EXPECT_TRUE(inSheet("expensesPart")->isVisible());
    EXPECT_EQ(reminderOpened.count(), 1);
    EXPECT_FALSE(AttendanceScreenView::isOpen(reminder));

    // "12,50" with a description becomes a draft; the fields empty.
    typeInto(inSheet("amountField"), QStringLiteral("12,50"));
    typeInto(inSheet("descriptionField"), QStringLiteral("Pranzo"));
    clickInSheet("addDraftButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return inSheet("draft0"); }, 5000));
    // The comma is read as the decimal sign: "12,50" gives 1250 cents here and 12.5 in the stored
    // expense.
    EXPECT_EQ(findItem(inSheet("draft0"), QStringLiteral("draftAmount"))->property("text").toString(),
              AttendanceTexts(*world.container, world.localizer).money(1250));
    EXPECT_EQ(findItem(inSheet("draft0"), QStringLiteral("draftDescription"))->property("text").toString(),
              QStringLiteral("Pranzo"));
    EXPECT_EQ(inSheet("amountField")->property("text").toString(), QString());
    EXPECT_EQ(inSheet("descriptionField")->property("text").toString(), QString());

    // "0" is refused: the snack bar shows above the sheet, nothing is added.
    typeInto(inSheet("amountField"), QStringLiteral("0"));
    clickInSheet("addDraftButton");
    // Looked up from the window, since this bar stands in a popup of its own and not inside the
    // sheet. A refused amount stays in the field, so the user can correct it.
    QQuickItem *sheetSnacks = item(window(), QStringLiteral("closeoutSnackBars"));
    EXPECT_EQ(sheetSnacks->property("currentText").toString(), it.shiftCloseoutInvalidAmount());
    EXPECT_TRUE(sheetSnacks->isVisible());
    // Its popup stands above the sheet.
    EXPECT_GT(sheetSnacks->parentItem()->parentItem()->z(), view->popupItem(sheet)->z());
    EXPECT_FALSE(inSheet("draft1"));
    EXPECT_EQ(inSheet("amountField")->property("text").toString(), QStringLiteral("0"));

    // Confirm stores the break and the draft, closes the sheet and ends the clock-out.
    clickInSheet("confirmButton");
    // The end comes in steps: the popup is destroyed, the clock card stops being busy, and the
    // sheet's model goes. Only then are the stored rows read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.screen->clockCard()->busy(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.sheets.first().isNull(); }, 5000));
    ASSERT_EQ(world.shifts().size(), 1);
    EXPECT_EQ(world.shifts().first().breakMinutes, 120);
    EXPECT_EQ(world.shifts().first().clockOutRounded, std::optional(local(17, 0)));
    ASSERT_EQ(world.expenses().size(), 1);
    EXPECT_DOUBLE_EQ(world.expenses().first().amount, 12.5);
    EXPECT_EQ(world.expenses().first().description, std::optional(QStringLiteral("Pranzo")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->text("clockButtonText") == it.attendanceClockIn(); }, 5000));
    // 08:00 to 17:00 is 540 minutes; less the break of 120, 420 remain.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->text("shiftWorked") == formatDuration(it, 9 * 60 - 120); }, 5000));
    EXPECT_EQ(view->text("shiftBreak"), it.attendanceBreak(formatDuration(it, 120)));

    // Deleting the shift from its tile, after the question.
    click(window(), findItem(item(window(), QStringLiteral("shiftTile0")), QStringLiteral("shiftDeleteButton")));
    QObject *question = view->popup("shiftDeleteDialog");
    ASSERT_TRUE(QTest::qWaitFor([&] { return AttendanceScreenView::isOpen(question); }, 5000));
    EXPECT_EQ(question->property("title").toString(), it.attendanceDeleteTitle());
    QQuickItem *yes = view->inPopup("shiftDeleteDialog", "confirmationConfirm");
    ASSERT_TRUE(yes);
    EXPECT_EQ(yes->property("text").toString(), it.commonDelete());
    click(window(), yes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.shifts().isEmpty(); }, 5000));
    // The expense belonged to the deleted shift and has to go with it.
    EXPECT_TRUE(world.expenses().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return item(window(), QStringLiteral("historyEmpty"))->isVisible(); }, 5000));
    EXPECT_FALSE(findItem(window(), QStringLiteral("shiftTile0")));
    // Errors raised in background work fail no step above, so they are collected by the world and
    // checked at the end.
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

TEST_F(AttendanceScreenQuickTest, ASheetGoneWithTheScreenEndsTheClockOut)
{
    show();
    click(window(), item(window(), QStringLiteral("clockButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.screen->clockCard()->onDuty(); }, 5000));
    world.clock.set(local(17, 5));
    click(window(), item(window(), QStringLiteral("clockButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return AttendanceScreenView::isOpen(view->popup("closeoutSheet")); }, 5000));
    // Destroys the window with the sheet still open and unanswered. The clock-out waits for the
    // sheet, so without an end from here the card would stay busy.
    view.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.screen->clockCard()->busy(); }, 5000));
    // The clock-out itself stands without a confirmed sheet; just the break keeps its 0.
    EXPECT_EQ(world.shifts().first().clockOutRounded, std::optional(local(17, 0)));
    EXPECT_EQ(world.shifts().first().breakMinutes, 0);
}

TEST_F(AttendanceScreenQuickTest, AClockInAwayFromTheWorkplaceShowsTheWrongPlaceDialog)
{
    constexpr double latitude = 45.0;
    world.setAttendanceSettings(true, latitude, 9.0, 100);
    // Turns metres north into degrees of latitude: 100.4 m on a sphere of radius 6371000 m is
    // about 0.000903 degrees.
    world.location->position =
        FakeLocationService::at(latitude + 100.4 / 6371000.0 * 180.0 / std::numbers::pi, 9.0);
    show();
    click(window(), item(window(), QStringLiteral("clockButton")));
    QObject *dialog = view->popup("wrongPlaceDialog");
    ASSERT_TRUE(QTest::qWaitFor([&] { return AttendanceScreenView::isOpen(dialog); }, 5000));
    EXPECT_EQ(dialog->property("title").toString(), world.it().attendanceWrongPlaceTitle());
    // The distance of 100.4 m is over the limit of 100 but shown rounded, so the message names 100
    // twice. A check on the rounded distance would let this clock-in pass.
    EXPECT_EQ(view->inPopup("wrongPlaceDialog", "noticeMessage")->property("text").toString(),
              world.it().attendanceWrongPlaceBody(100, 100));
    // The clock-in is not over until the dialog is closed, and the card stays busy until then.
    EXPECT_TRUE(world.screen->clockCard()->busy());
    click(window(), view->inPopup("wrongPlaceDialog", "noticeButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.screen->clockCard()->busy(); }, 5000));
    EXPECT_TRUE(world.shifts().isEmpty());
    EXPECT_EQ(view->text("clockButtonText"), world.it().attendanceClockIn());
    // The dialog is the whole answer; no snack bar may follow it.
    EXPECT_EQ(snackBar(), QString());
}

} // namespace
