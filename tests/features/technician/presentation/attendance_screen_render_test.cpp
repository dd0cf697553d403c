// Renders the attendance screen in German and Italian at a desktop and a
// phone size: off duty and on duty over a history of shifts, the close-out
// sheet with the break and two draft expenses, and the wrong-place dialog;
// then checks in all nine languages on a small phone that no text of the
// page, the sheet or the dialogs is cut off or overlaps. Pictures go to
// <build>/renders/.
#include "attendance_screen_window.h"

#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace render_support;
using namespace attendance_screen_testing;

namespace {

// Brings the screen into each of its states, waits until the window has settled, then searches the
// item tree for text problems and saves a picture of most states. Each round builds its own world
// and view, and the language is set before the view exists so that the screen is built in it. The
// helpers fill the history and open the popups, and return the popup so that the caller can check
// and close it. The theme environment is registered here, while static objects are set up, because
// GoogleTest needs its environments before the tests run.
const auto *const themeEnvironment = addThemeEnvironment();

const QSize kSizes[] = {QSize(1280, 900), QSize(390, 844)};

QDateTime local(int d, int h, int mi)
{
    return QDateTime(QDate(2025, 3, d), QTime(h, mi), Qt::LocalTime);
}

// Gives "1280x900", the size part of the picture names.
QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Two closed shifts (one with a break and an expense) and, when asked, the
// shift open since 08:00 today.
void fillHistory(AttendanceScreenWorld &world, bool onDuty)
{
    // Real and rounded times are the same here, since the pictures need just a finished shift. The
    // insert returns the row id, which the expense needs.
    const auto closed = [&](int day, QTime in, QTime out, int breakMinutes) {
        return awaitTask(world.database->insert(TechnicianAttendancesCompanion::insert(
            kTechnicianId, QStringLiteral("Luca Verdi"), QDateTime(QDate(2025, 3, day), in),
            QDateTime(QDate(2025, 3, day), in),
            {.companyCode = kCompany,
             .clockOutAt = std::optional(QDateTime(QDate(2025, 3, day), out)),
             .clockOutRounded = std::optional(QDateTime(QDate(2025, 3, day), out)),
             .breakMinutes = breakMinutes})));
    };
    // Both shifts come to 8.5 hours of work: 07:30 to 16:00 without a break, and 08:00 to 17:30
    // less 60 minutes.
    closed(10, QTime(7, 30), QTime(16, 0), 0);
    const qint64 withBreak = closed(11, QTime(8, 0), QTime(17, 30), 60);
    awaitTask(world.database->insert(
        TechnicianExpensesCompanion::insert(withBreak, kTechnicianId, 12.5, {.companyCode = kCompany})));
    if (onDuty) {
        // Without a clock-out time the row counts as an open shift, and this alone puts the screen
        // on duty.
        awaitTask(world.database->insert(TechnicianAttendancesCompanion::insert(
            kTechnicianId, QStringLiteral("Luca Verdi"), local(12, 8, 5), local(12, 8, 0),
            {.companyCode = kCompany})));
    }
}

// The root can be the whole page or one popup; what names the language and state in a failure
// message.
void expectTextsWhole(QQuickWindow *window, QQuickItem *root, const QString &what)
{
    ASSERT_TRUE(root) << what.toStdString();
    // Positions and sizes are still changing while a popup opens or a layout runs, so measuring
    // waits for the end of that.
    ASSERT_TRUE(waitUntilSettled(window));
    const QStringList problems = textLayoutProblems(root);
    EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

// The window once the history shows its tiles.
bool showsHistory(AttendanceScreenView &view, int tiles)
{
    return QTest::qWaitForWindowExposed(view.window) && QTest::qWaitFor(
                                                            [&] {
                                                                // Tiles are numbered from 0, so for three tiles it
                                                                // waits for shiftTile2.
                                                                return findItem(view.window,
                                                                                QStringLiteral("shiftTile%1")
                                                                                    .arg(tiles - 1)) != nullptr;
                                                            },
                                                            5000);
}

// Opens the close-out sheet of yesterday's shift with a break of 90 minutes
// and two drafts, the receipt reminder closed as the user would.
QObject *openSheetWithDrafts(AttendanceScreenWorld &world, AttendanceScreenView &view)
{
    // The sheet gets a shift made by hand, without a clock-out through the screen. It is closed
    // without confirming, so nothing is saved for it.
    TechnicianAttendance shift;
    shift.id = 1;
    shift.technicianId = kTechnicianId;
    shift.clockInRounded = local(12, 8, 0);
    shift.clockOutRounded = local(12, 17, 0);
    // The screen's model becomes the parent, which is how a later test finds this sheet model with
    // findChild.
    auto *sheet = new ShiftCloseoutSheetViewModel(*world.container, world.localizer, shift, world.screen.get());
    // A function written in QML takes its arguments as QVariant, so the pointer is wrapped twice:
    // once as a value, once as the argument.
    QMetaObject::invokeMethod(item(view.window, QStringLiteral("attendanceScreen")), "showShiftCloseoutSheet",
                              Q_ARG(QVariant, QVariant::fromValue(sheet)));
    QObject *popup = view.popup("closeoutSheet");
    EXPECT_TRUE(QTest::qWaitFor([&] { return AttendanceScreenView::isOpen(popup); }, 5000));
    // Switching the break on gives 30 minutes and each increase adds 30, so two of them make 90.
    sheet->setBreakTaken(true);
    sheet->increaseBreak();
    sheet->increaseBreak();
    // This does not switch the expenses on yet. It opens the reminder, and the switch follows once
    // that is closed, so the drafts have to wait for it.
    sheet->setExpensesOn(true);
    QObject *reminder = view.popup("receiptReminder");
    EXPECT_TRUE(QTest::qWaitFor([&] { return AttendanceScreenView::isOpen(reminder); }, 5000));
    expectTextsWhole(view.window, AttendanceScreenView::popupItem(reminder),
                     world.localizer.localeName() + QStringLiteral(" receipt reminder"));
    QMetaObject::invokeMethod(reminder, "close");
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->expensesOn(); }, 5000));
    // The first draft has a long description and the second has none, so both forms of a row are
    // laid out. The last amount stays in the field, to show the sheet with a half-typed entry.
    sheet->setAmountText(QStringLiteral("12,50"));
    sheet->setDescriptionText(QStringLiteral("Pranzo al ristorante con il cliente"));
    sheet->addDraft();
    sheet->setAmountText(QStringLiteral("4"));
    sheet->addDraft();
    sheet->setAmountText(QStringLiteral("7,2"));
    return popup;
}

// Clocks in 250 m away from a workplace with a 100 m radius.
QObject *openWrongPlaceDialog(AttendanceScreenWorld &world, AttendanceScreenView &view)
{
    // 250 m north is about 0.00225 degrees of latitude, well outside the radius.
    world.setAttendanceSettings(true, 45.0, 9.0, 100);
    world.location->position = FakeLocationService::at(45.0 + 250.0 / 6371000.0 * 180.0 / std::numbers::pi, 9.0);
    // The screen follows the settings once the write has reached it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Three things must hold: the settings are loaded, the company has some, and the place
            // check is on. A click before that could go through without any check of the place.
            const auto settings = world.container->read(companyAttendanceSettingsProvider);
            return settings.hasValue() && settings.value() && settings.value()->gpsCheckEnabled;
        },
        5000));
    click(view.window, item(view.window, QStringLiteral("clockButton")));
    QObject *dialog = view.popup("wrongPlaceDialog");
    EXPECT_TRUE(QTest::qWaitFor([&] { return AttendanceScreenView::isOpen(dialog); }, 5000));
    // The clock card stays busy while the dialog is open, so the caller must close it and wait for
    // the card before the world is destroyed.
    return dialog;
}

// Calls check four times, with names such as "de_1280x900". An ASSERT that fails inside check
// leaves that one call, and the other combinations still run.
template <typename Check> void inEachLanguageAndSize(Check check)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            check(language, size, QStringLiteral("%1_%2").arg(language, sizeName(size)));
        }
    }
}

TEST(AttendanceScreenRenderTest, OffDutyAndOnDuty)
{
    inEachLanguageAndSize([](const QString &language, QSize size, const QString &name) {
        for (const bool onDuty : {false, true}) {
            // A new world for each state, so that the open shift of one picture cannot appear in
            // the other.
            AttendanceScreenWorld world(local(12, 17, 0));
            world.localizer.setLocale(language);
            fillHistory(world, onDuty);
            AttendanceScreenView view(world, size);
            ASSERT_TRUE(view.window);
            // The open shift adds a third tile to the two closed ones.
            ASSERT_TRUE(showsHistory(view, onDuty ? 3 : 2));
            EXPECT_EQ(world.screen->clockCard()->onDuty(), onDuty);
            expectTextsWhole(view.window, view.window->contentItem(), name);
            const QImage picture =
                saveRender(view.window, QStringLiteral("attendance_%1_").arg(onDuty ? "on_duty" : "off_duty") + name);
            // The clock button: red to clock out, green to clock in.
            QQuickItem *button = item(view.window, QStringLiteral("clockButton"));
            // A point 12 units in from the left edge, at half height. The picture counts in device
            // pixels, so at a ratio of 2 the point is doubled before the colour is read.
            const QPoint inside = button->mapToScene(QPointF(12, button->height() / 2)).toPoint();
            const QColor colour = picture.pixelColor(inside * picture.devicePixelRatio());
            if (onDuty) {
                // Wide limits on two channels tell red from green without fixing the exact shade.
                EXPECT_GT(colour.red(), 180) << colour.name().toStdString();
                EXPECT_LT(colour.green(), 120) << colour.name().toStdString();
            } else {
                EXPECT_GT(colour.green(), 150) << colour.name().toStdString();
                EXPECT_LT(colour.red(), 120) << colour.name().toStdString();
            }
        }
    });
}

TEST(AttendanceScreenRenderTest, CloseoutSheetWithDrafts)
{
    inEachLanguageAndSize([](const QString &language, QSize size, const QString &name) {
        AttendanceScreenWorld world(local(12, 17, 0));
        world.localizer.setLocale(language);
        fillHistory(world, false);
        AttendanceScreenView view(world, size);
        ASSERT_TRUE(view.window);
        ASSERT_TRUE(showsHistory(view, 2));
        QObject *sheet = openSheetWithDrafts(world, view);
        // Drafts are numbered from 0, so draft1 shows that both amounts were accepted.
        ASSERT_TRUE(findItem(AttendanceScreenView::popupItem(sheet), QStringLiteral("draft1")));
        expectTextsWhole(view.window, AttendanceScreenView::popupItem(sheet), QStringLiteral("sheet ") + name);
        saveRender(view.window, QStringLiteral("attendance_closeout_sheet_") + name);
    });
}

TEST(AttendanceScreenRenderTest, WrongPlaceDialog)
{
    inEachLanguageAndSize([](const QString &language, QSize size, const QString &name) {
        AttendanceScreenWorld world(local(12, 8, 10));
        world.localizer.setLocale(language);
        AttendanceScreenView view(world, size);
        ASSERT_TRUE(view.window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
        // The history is left empty here; its notice shows that the page has finished loading.
        ASSERT_TRUE(QTest::qWaitFor([&] { return item(view.window, QStringLiteral("historyEmpty"))->isVisible(); },
                                    5000));
        QObject *dialog = openWrongPlaceDialog(world, view);
        expectTextsWhole(view.window, AttendanceScreenView::popupItem(dialog), QStringLiteral("dialog ") + name);
        saveRender(view.window, QStringLiteral("attendance_wrong_place_") + name);
        QMetaObject::invokeMethod(dialog, "close");
        // Lets the clock-in come to its end before the view and the world go.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !world.screen->clockCard()->busy(); }, 5000));
    });
}

// The loop stands in the test body itself, so a failed ASSERT in one language also ends the check
// of those after it.
TEST(AttendanceScreenRenderTest, TextsShowWholeInEveryLanguageOnAPhone)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                    QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("nl"),
                                    QStringLiteral("pl"), QStringLiteral("pt"), QStringLiteral("ro")}) {
        AttendanceScreenWorld world(local(12, 17, 0));
        world.localizer.setLocale(language);
        fillHistory(world, true);
        // 360 units wide, narrower than the phone of the pictures, so long words have less room.
        AttendanceScreenView view(world, QSize(360, 740));
        ASSERT_TRUE(view.window);
        ASSERT_TRUE(showsHistory(view, 3));
        expectTextsWhole(view.window, view.window->contentItem(), language + QStringLiteral(" on duty"));

        // The delete question of a tile.
        click(view.window, findItem(item(view.window, QStringLiteral("shiftTile1")),
                                    QStringLiteral("shiftDeleteButton")));
        QObject *question = view.popup("shiftDeleteDialog");
        ASSERT_TRUE(QTest::qWaitFor([&] { return AttendanceScreenView::isOpen(question); }, 5000));
        expectTextsWhole(view.window, AttendanceScreenView::popupItem(question),
                         language + QStringLiteral(" delete question"));
        // Closed without confirming, so the shift stays and the steps after it still find the same
        // page.
        QMetaObject::invokeMethod(question, "close");
        // A dialog that is still closing could take the next click, so the test waits until it is
        // hidden.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !question->property("visible").toBool(); }, 5000));

        // The sheet, its receipt reminder and its saving state.
        QObject *sheet = openSheetWithDrafts(world, view);
        expectTextsWhole(view.window, AttendanceScreenView::popupItem(sheet), language + QStringLiteral(" sheet"));
        auto *sheetModel = world.screen->findChild<ShiftCloseoutSheetViewModel *>();
        ASSERT_TRUE(sheetModel);
        // The reminder was already shown for this sheet, so switching off and on again brings up
        // no second one that would cover the sheet.
        sheetModel->setExpensesOn(false);
        sheetModel->setExpensesOn(true);
        // An amount of 0 is refused, which is the way to get the sheet's snack bar on screen.
        sheetModel->setAmountText(QStringLiteral("0"));
        sheetModel->addDraft();
        QQuickItem *snacks = item(view.window, QStringLiteral("closeoutSnackBars"));
        expectTextsWhole(view.window, snacks, language + QStringLiteral(" sheet snack bar"));
        QMetaObject::invokeMethod(sheet, "close");
        // A closed sheet is destroyed, and the lookup then gives null. The next press needs the
        // page free of it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.popup("closeoutSheet") == nullptr; }, 5000));

        // A shift is open in this history, so the press inside the helper is a clock-out; the
        // wrong-place dialog is expected there as well.
        QObject *dialog = openWrongPlaceDialog(world, view);
        expectTextsWhole(view.window, AttendanceScreenView::popupItem(dialog),
                         language + QStringLiteral(" wrong place"));
        QMetaObject::invokeMethod(dialog, "close");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !world.screen->clockCard()->busy(); }, 5000));
    }
}

} // namespace
