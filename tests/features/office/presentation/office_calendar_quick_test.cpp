// The calendar driven in a Qt Quick window with the mouse and keys, over a
// local database: a chip dragged to another day keeps its hour, minute and
// technician, dropped on its own day changes nothing; the new-intervention
// button at 23:30 proposes midnight of the next day; a double click on plan
// schedules one intervention; "new on this day" proposes 09:00; saving blank
// notes with "unassigned" clears both; deleting asks first; sign-out ends the
// session; the date-time field of the scheduling and event dialogs opens the
// date and time pickers and what they pick is planned; switching sections
// frees each page with its view model and warns of nothing.
#include "core/theme/app_colors.h"
#include "office_screens_window.h"

#include "core/router/shell_navigation.h"
#include "features/office/presentation/screens/office_sections.h"

#include "support/fake_clock.h"
#include "support/message_capture.h"
#include "support/text_layout_check.h"

#include <QQuickStyle>

#include <gtest/gtest.h>

using namespace render_support;

namespace {

// Builds a local-time value with zero seconds, so it can be compared for equality with a stored
// scheduledAt that was planned to the minute.
QDateTime at(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

class OfficeCalendarQuickTest : public ::testing::Test {
protected:
    // The style has to be chosen before the first QML that uses Qt Quick Controls is loaded, so it
    // is set once for the suite and not in each test's SetUp.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void SetUp() override
    {
        // Each test starts with one client and one technician. The true flag makes this client ask
        // for a QR code, which the scheduling test relies on when it expects the QR note.
        world.addClient(QStringLiteral("Rossi Srl"), true);
        world.addTechnician(QStringLiteral("Anna Gialli"));
    }
    void TearDown() override
    {
        // The view goes first, so errors raised while the window is being torn down are still
        // counted by the check below, and the world it was built on outlives it.
        view.reset();
        EXPECT_TRUE(world.uncaughtErrors.isEmpty())
            << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
    }
    // Not part of SetUp, because tests first add their interventions or move the clock. An ASSERT
    // that fails in here returns from this helper alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void show()
    {
        view.emplace(world, QSize(1280, 860));
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
        // 18 March 2026 is the day of the fixture's clock, so its cell is on the grid that opens.
        // Waiting for it and for the layout to settle keeps later clicks from landing on items
        // that are still moving.
        ASSERT_TRUE(view->waitForCell(QStringLiteral("2026-03-18")));
        ASSERT_TRUE(waitUntilSettled(view->window));
    }
    QQuickWindow *window() const { return view->window; }
    // The item of that name inside an open dialog.
    QQuickItem *in(QObject *dialog, const char *name) const
    {
        // The search starts at the popup item that encloses the content item, so that buttons
        // placed beside the content, as in a footer, are found too. If no such ancestor exists, it
        // stays within the content item.
        QQuickItem *popupItem = dialog ? dialog->property("contentItem").value<QQuickItem *>() : nullptr;
        for (QQuickItem *up = popupItem; up; up = up->parentItem()) {
            if (up->inherits("QQuickPopupItem")) {
                popupItem = up;
                break;
            }
        }
        QQuickItem *found = findItem(popupItem, QString::fromLatin1(name));
        // The helper returns a value, which rules out ASSERT here. A missing item is therefore
        // recorded with its name and the test runs on.
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Reads the time from the dialog's model and not from the text on screen, so the result does
    // not depend on the locale's date format.
    QDateTime proposedTime(QObject *dialog) const
    {
        return dialog->property("model").value<QObject *>()->property("scheduledAt").toDateTime();
    }
    // The event dialog of the day's first intervention, from its day sheet.
    void openEventDialog(const QString &day, QObject *&dialog) const
    {
        click(window(), view->cell(day));
        ASSERT_TRUE(view->openDialog(QStringLiteral("dayDetailDialog")));
        QQuickItem *edit = nullptr;
        // The tile appears some time after the sheet opens, so the lookup is polled. The lambda
        // stores its last result in edit, which is non-null once the wait succeeds.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (edit = findItem(window(), QStringLiteral("dayTileEdit"))); }));
        click(window(), edit);
        dialog = view->openDialog(QStringLiteral("eventDialog"));
        ASSERT_TRUE(dialog);
    }
    // One wheel of the open time picker, reached with Tab, turned with its
    // keys: Down steps forward, Up back (the wheel wraps round).
    void turn(QObject *picker, const char *wheel, int steps) const
    {
        QQuickItem *tumbler = in(picker, wheel);
        // Tab is pressed at most six times and the loop stops as soon as the wheel has the focus.
        // Without that check the keys below would turn whichever control happened to be focused.
        for (int tab = 0; tab < 6 && !tumbler->hasActiveFocus(); ++tab) {
            QTest::keyClick(window(), Qt::Key_Tab);
        }
        ASSERT_TRUE(tumbler->hasActiveFocus()) << wheel;
        // The sign picks the key and the size the number of presses: -15 sends Up fifteen times, 3
        // sends Down three times, and 0 leaves the wheel where it is.
        for (int i = 0; i < std::abs(steps); ++i) {
            QTest::keyClick(window(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        }
    }
    // Through the field of the dialog: the day in the date picker, Confirm,
    // the wheels moved by the steps, then Confirm or Cancel.
    void pickDateTime(QObject *dialog, const QString &day, int hourSteps, int minuteSteps,
                      bool confirmTime = true)
    {
        // Opens the field's date picker first; the time picker follows once the day is confirmed.
        // No step here changes the month, so the day must be among those the date picker shows
        // when it opens.
        click(window(), in(dialog, "dateTimeField"));
        QObject *datePicker = view->openDialog(QStringLiteral("dateTimeDatePicker"));
        ASSERT_TRUE(datePicker);
        // Each day button carries its ISO date in its name, as in "datePickerDay:2026-03-25". The
        // temporary byte array lives until the whole statement ends, so the pointer stays valid
        // during the lookup.
        click(window(), in(datePicker, QStringLiteral("datePickerDay:%1").arg(day).toLatin1().constData()));
        click(window(), in(datePicker, "datePickerConfirm"));
        QObject *timePicker = view->openDialog(QStringLiteral("dateTimeTimePicker"));
        ASSERT_TRUE(timePicker);
        // Key presses sent while the picker is still opening could miss the wheels, so the steps
        // start after it has settled.
        ASSERT_TRUE(waitUntilSettled(window()));
        ASSERT_NO_FATAL_FAILURE(turn(timePicker, "timePickerHours", hourSteps));
        ASSERT_NO_FATAL_FAILURE(turn(timePicker, "timePickerMinutes", minuteSteps));
        click(window(), in(timePicker, confirmTime ? "timePickerConfirm" : "timePickerCancel"));
        // The picker may be destroyed when it closes. The QPointer turns null in that case, so the
        // wait accepts either a deleted picker or one that is no longer visible.
        const QPointer<QObject> watched(timePicker);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watched || !watched->property("visible").toBool(); }));
    }

    // Declared before the world and the view, so the fake time is in place before they are built
    // and outlasts them both. Tests that need another hour set it before calling show().
    FakeClock clock{at(2026, 3, 18, 10, 0)};
    OfficeScreenWorld world;
    // Optional, so that a test can fill the database before the window exists and TearDown can
    // destroy the window ahead of the world.
    std::optional<OfficeScreensView> view;
};

TEST_F(OfficeCalendarQuickTest, ADraggedChipMovesToItsNewDayKeepingTimeAndTechnician)
{
    // The half hour, the technician and the note are all set, so a drop that rounded the time or
    // rewrote the whole row would show up in the checks below.
    const qint64 moved = world.addIntervention(QStringLiteral("Rossi Srl"), at(2026, 3, 18, 14, 30),
                                               ReportApprovalStatus::notSubmitted,
                                               QStringLiteral("Anna Gialli"), QStringLiteral("citofono"));
    ASSERT_NO_FATAL_FAILURE(show());
    QQuickItem *chip = view->chip(QStringLiteral("2026-03-18"));
    QQuickItem *target = view->cell(QStringLiteral("2026-03-20"));
    // The drag is left in progress here, because the highlight of the target cell and the ghost
    // exist only until the release.
    view->dragOver(chip, target);
    EXPECT_TRUE(target->property("hovered").toBool());
    EXPECT_DOUBLE_EQ(target->property("border").value<QObject *>()->property("width").toReal(), 1.6);
    EXPECT_TRUE(item(window(), QStringLiteral("dragGhost"))->isVisible());
    view->release(target);

    // The drop reaches the database asynchronously, so the row is polled until it holds the new
    // day with the old 14:30.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return world.intervention(moved)->scheduledAt == at(2026, 3, 20, 14, 30); }));
    const Intervention row = *world.intervention(moved);
    EXPECT_EQ(row.assignedTechnician, QStringLiteral("Anna Gialli"));
    EXPECT_EQ(row.officeNotes, QStringLiteral("citofono"));
    EXPECT_FALSE(target->property("hovered").toBool());
    // The grid follows: the chip is in its new cell.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return findItem(view->cell(QStringLiteral("2026-03-20")), QStringLiteral("eventChipArea")); }));
}

TEST_F(OfficeCalendarQuickTest, ADropOnItsOwnDayChangesNothing)
{
    const qint64 kept = world.addIntervention(QStringLiteral("Rossi Srl"), at(2026, 3, 18, 14, 30));
    ASSERT_NO_FATAL_FAILURE(show());
    QQuickItem *chip = view->chip(QStringLiteral("2026-03-18"));
    QQuickItem *own = view->cell(QStringLiteral("2026-03-18"));
    view->dragOver(chip, own);
    view->release(own);
    // Nothing signals that no change took place. The pause gives a mistaken write or an opening
    // day sheet time to appear before the checks.
    QTest::qWait(300);
    EXPECT_EQ(world.intervention(kept)->scheduledAt, at(2026, 3, 18, 14, 30));
    // The panel may not have been created at all, so its visibility is asked for only when it is
    // found.
    EXPECT_FALSE(findItem(window(), QStringLiteral("dayDetailPanel")) &&
                 findItem(window(), QStringLiteral("dayDetailPanel"))->isVisible())
        << "a drag is no tap";
}

TEST_F(OfficeCalendarQuickTest, TheButtonAtHalfPastElevenProposesMidnightAndPlanSchedulesOnce)
{
    // Set before the window is shown. The next full hour after 23:30 on the 18th is 00:00 on the
    // 19th, so the proposal has to carry over into the date as well.
    clock.set(at(2026, 3, 18, 23, 30));
    ASSERT_NO_FATAL_FAILURE(show());
    click(window(), item(window(), QStringLiteral("newInterventionButton")));
    QObject *dialog = view->openDialog(QStringLiteral("scheduleDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(proposedTime(dialog), at(2026, 3, 19, 0, 0));
    // The client asks for a QR code: the note shows.
    EXPECT_TRUE(in(dialog, "scheduleQrNote")->isVisible());

    QQuickItem *plan = in(dialog, "schedulePlan");
    // The point is worked out once, before the first press, because the dialog may close under the
    // later ones. They are sent to the same place in the window whether or not the button is still
    // there.
    const QPoint centre = plan->mapToScene(QPointF(plan->width() / 2, plan->height() / 2)).toPoint();
    QTest::mouseDClick(window(), Qt::LeftButton, {}, centre);
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(OfficeScreensView::waitClosed(dialog));
    // Leaves time for a second, unwanted insert to arrive before the rows are counted.
    QTest::qWait(200);
    const QList<Intervention> rows = world.interventions();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].scheduledAt, at(2026, 3, 19, 0, 0));
    EXPECT_EQ(rows[0].clientName, QStringLiteral("Rossi Srl"));
    EXPECT_EQ(rows[0].assignedTechnician, std::nullopt);
}

TEST_F(OfficeCalendarQuickTest, NewOnThisDayProposesNineInTheMorning)
{
    ASSERT_NO_FATAL_FAILURE(show());
    // No intervention was added, so the sheet of the 24th has to show its empty state. Its button
    // proposes 09:00 on that day, whereas the toolbar's proposal is derived from the clock.
    click(window(), view->cell(QStringLiteral("2026-03-24")));
    ASSERT_TRUE(view->openDialog(QStringLiteral("dayDetailDialog")));
    EXPECT_TRUE(item(window(), QStringLiteral("dayDetailEmpty"))->isVisible());
    click(window(), item(window(), QStringLiteral("dayDetailNew")));
    QObject *dialog = view->openDialog(QStringLiteral("scheduleDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(proposedTime(dialog), at(2026, 3, 24, 9, 0));
}

TEST_F(OfficeCalendarQuickTest, SavingBlankNotesAndUnassignedClearsBoth)
{
    // Both fields start with a value, so finding them empty at the end proves that the save
    // cleared them.
    const qint64 id = world.addIntervention(QStringLiteral("Rossi Srl"), at(2026, 3, 18, 8, 0),
                                            ReportApprovalStatus::notSubmitted, QStringLiteral("Anna Gialli"),
                                            QStringLiteral("portone blu"));
    ASSERT_NO_FATAL_FAILURE(show());
    QObject *dialog = nullptr;
    ASSERT_NO_FATAL_FAILURE(openEventDialog(QStringLiteral("2026-03-18"), dialog));

    QQuickItem *notes = in(dialog, "eventNotes");
    click(window(), notes);
    ASSERT_TRUE(notes->hasActiveFocus());
    // With everything selected, the first space replaces the old note and the next two are
    // appended, which leaves exactly three spaces.
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(window(), Qt::Key_Space);
    }
    EXPECT_EQ(notes->property("text").toString(), QStringLiteral("   "));
    // The technician's list: "unassigned" first.
    QQuickItem *technician = in(dialog, "eventTechnician");
    // Raises the signal with index 0 directly in place of opening the list and clicking its first
    // entry. The next check makes sure that the choice reached the control's current index.
    QMetaObject::invokeMethod(technician, "activated", Q_ARG(int, 0));
    EXPECT_EQ(technician->property("currentIndex").toInt(), 0);

    click(window(), in(dialog, "eventSave"));
    ASSERT_TRUE(OfficeScreensView::waitClosed(dialog));
    const Intervention row = *world.intervention(id);
    EXPECT_EQ(row.officeNotes, std::nullopt);
    EXPECT_EQ(row.assignedTechnician, std::nullopt);
    EXPECT_EQ(row.scheduledAt, at(2026, 3, 18, 8, 0));
}

TEST_F(OfficeCalendarQuickTest, DeletingAsksFirst)
{
    const qint64 id = world.addIntervention(QStringLiteral("Rossi Srl"), at(2026, 3, 18, 8, 0));
    ASSERT_NO_FATAL_FAILURE(show());
    click(window(), view->cell(QStringLiteral("2026-03-18")));
    ASSERT_TRUE(view->openDialog(QStringLiteral("dayDetailDialog")));
    QQuickItem *remove = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (remove = findItem(window(), QStringLiteral("dayTileDelete"))); }));

    // From the tile: cancel keeps it.
    click(window(), remove);
    QObject *question = view->openDialog(QStringLiteral("dayDeleteConfirmation"));
    ASSERT_TRUE(question);
    EXPECT_EQ(in(question, "confirmationMessage")->property("text").toString(),
              world.localizer.catalogue().scheduleDeleteBody(QStringLiteral("Rossi Srl")));
    click(window(), in(question, "confirmationCancel"));
    // The pause lets a deletion that ignored the cancel take effect before the row is looked up.
    QTest::qWait(300);
    EXPECT_TRUE(world.intervention(id).has_value());

    // From the event dialog: confirm deletes it and closes the dialog.
    click(window(), item(window(), QStringLiteral("dayTileEdit")));
    QObject *dialog = view->openDialog(QStringLiteral("eventDialog"));
    ASSERT_TRUE(dialog);
    click(window(), in(dialog, "eventDelete"));
    // The event dialog has a confirmation of its own, with another name than the one opened from
    // the tile, so each lookup finds the right question.
    QObject *confirm = view->openDialog(QStringLiteral("eventDeleteConfirmation"));
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(world.intervention(id).has_value()) << "nothing goes before the answer";
    // A filled red Delete.
    EXPECT_EQ(buttonFill(in(confirm, "confirmationConfirm")), QColor::fromRgba(AppColors::scheme::error));
    click(window(), in(confirm, "confirmationConfirm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.intervention(id).has_value(); }));
    EXPECT_TRUE(OfficeScreensView::waitClosed(dialog));
    // The day's list follows.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return item(window(), QStringLiteral("dayDetailEmpty"))->isVisible(); }));
}

TEST_F(OfficeCalendarQuickTest, SignOutEndsTheSessionAndResetsTheSection)
{
    ASSERT_NO_FATAL_FAILURE(show());
    // Moves away from index 0 first; otherwise the final check could pass without any reset.
    world.container->notifier(officeShellTabIndexProvider).setState(3);
    click(window(), item(window(), QStringLiteral("topBarSignOut")));
    // Both values are read without waiting, so the sign-out must have taken effect by the time the
    // click returns.
    EXPECT_EQ(world.container->read(sessionProvider), std::nullopt);
    EXPECT_EQ(world.container->read(officeShellTabIndexProvider), 0);
}

TEST_F(OfficeCalendarQuickTest, TheDateTimeFieldPlansTheDayAndTimePickedOnItsPickers)
{
    ASSERT_NO_FATAL_FAILURE(show());
    click(window(), item(window(), QStringLiteral("newInterventionButton")));
    QObject *dialog = view->openDialog(QStringLiteral("scheduleDialog"));
    ASSERT_TRUE(dialog);
    // The clock stands at 10:00, so the proposal is 11:00. The wheel steps below are counted from
    // this time, which is why a wrong start ends the test.
    ASSERT_EQ(proposedTime(dialog), at(2026, 3, 18, 11, 0));

    // Cancelling the time changes nothing.
    ASSERT_NO_FATAL_FAILURE(pickDateTime(dialog, QStringLiteral("2026-03-27"), 1, 1, false));
    // The day had already been confirmed in the date picker, yet it is dropped too: date and time
    // reach the model together, once the time is confirmed.
    EXPECT_EQ(proposedTime(dialog), at(2026, 3, 18, 11, 0));

    // 11:00 → 14:45 (the minutes wheel wraps from 00 back to 45).
    ASSERT_NO_FATAL_FAILURE(pickDateTime(dialog, QStringLiteral("2026-03-25"), 3, -15));
    EXPECT_EQ(proposedTime(dialog), at(2026, 3, 25, 14, 45));
    EXPECT_EQ(in(dialog, "dateTimeText")->property("text").toString(), QStringLiteral("25/03/2026 · 14:45"));
    click(window(), in(dialog, "schedulePlan"));
    ASSERT_TRUE(OfficeScreensView::waitClosed(dialog));
    const QList<Intervention> planned = world.interventions();
    ASSERT_EQ(planned.size(), 1);
    EXPECT_EQ(planned[0].scheduledAt, at(2026, 3, 25, 14, 45));

    // The event dialog moves it with the same field.
    ASSERT_TRUE(view->waitForCell(QStringLiteral("2026-03-25")));
    QObject *event = nullptr;
    ASSERT_NO_FATAL_FAILURE(openEventDialog(QStringLiteral("2026-03-25"), event));
    ASSERT_NO_FATAL_FAILURE(pickDateTime(event, QStringLiteral("2026-03-30"), -6, 2));
    click(window(), in(event, "eventSave"));
    ASSERT_TRUE(OfficeScreensView::waitClosed(event));
    // Counted from 14:45, six hours back gives 8 and two minutes on gives 47.
    EXPECT_EQ(world.intervention(planned[0].id)->scheduledAt, at(2026, 3, 30, 8, 47));
}

// Each switch makes the new section's page with its own view model and
// frees the previous page and its view model once, without a warning.
TEST_F(OfficeCalendarQuickTest, SwitchingSectionsFreesEachPageWithItsViewModel)
{
    ASSERT_NO_FATAL_FAILURE(show());
    // Created after the window is up, so only messages logged from the first switch onwards are
    // judged.
    MessageCapture messages;
    const int count = int(officeScreenEntries().size());
    // With a single section, the second round would click the section already shown and wait in
    // vain for a different page.
    ASSERT_GE(count, 2);
    QPointer<QObject> previousModel;
    QPointer<QQuickItem> previousPage;
    // Several rounds make every section be left and entered again, including the step from the
    // last one back to the first.
    for (int round = 0; round < 3; ++round) {
        for (int index = 0; index < count; ++index) {
            SCOPED_TRACE(QStringLiteral("round %1, section %2").arg(round).arg(index).toStdString());
            // The sidebar's list scrolls its last entries into view first.
            QQuickItem *list = item(window(), QStringLiteral("sidebarEntry0"))->parentItem()->parentItem();
            // Entry 0 sits in the list's content item, whose parent is the list itself. Contain
            // scrolls just far enough to bring the entry into view, and the click must wait until
            // that movement has ended.
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index),
                                      Q_ARG(int, 4 /* Contain */));
            ASSERT_TRUE(waitUntilSettled(window()));
            click(window(), item(window(), QStringLiteral("sidebarEntry%1").arg(index)));
            QQuickItem *host = nullptr;
            QQuickItem *page = nullptr;
            // The index alone is not enough, since it could change while the old page is still in
            // place. The page must also differ from the previous one, which is null on the very
            // first pass.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                host = findItem(window(), QStringLiteral("officeSection"));
                page = host ? host->property("item").value<QQuickItem *>() : nullptr;
                return page && page != previousPage && host->property("index").toInt() == index;
            }));
            QObject *model = host->property("sectionModel").value<QObject *>();
            ASSERT_TRUE(model);
            EXPECT_EQ(page->property("viewModel").value<QObject *>(), model);
            // Objects may be deleted later through the event loop, so the wait keeps it running
            // until both QPointers have turned null.
            EXPECT_TRUE(QTest::qWaitFor([&] { return previousModel.isNull() && previousPage.isNull(); }))
                << "the previous section's page and view model stay";
            previousModel = model;
            previousPage = page;
        }
    }
    // Lets the last switch finish, so that its warnings are included too.
    ASSERT_TRUE(waitUntilSettled(window()));
    EXPECT_TRUE(messages.warnings().isEmpty()) << messages.warnings().join(QLatin1Char('\n')).toStdString();
}

// Every listed section loads its page, those of other features' modules
// included, with the view model the table gives it.
TEST_F(OfficeCalendarQuickTest, EverySectionOfTheTableLoadsItsPage)
{
    ASSERT_NO_FATAL_FAILURE(show());
    for (int index = 0; index < int(officeScreenEntries().size()); ++index) {
        // Names the section's page in every failure message of this pass, as the loop covers the
        // whole table.
        SCOPED_TRACE(view->shell->sectionPage(index).toStdString());
        view->shell->select(index);
        QQuickItem *host = nullptr;
        QQuickItem *page = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            host = findItem(window(), QStringLiteral("officeSection"));
            page = host ? host->property("item").value<QQuickItem *>() : nullptr;
            return page != nullptr;
        }));
        ASSERT_TRUE(host);
        EXPECT_EQ(host->property("index").toInt(), index);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->property("viewModel").value<QObject *>(),
                  host->property("sectionModel").value<QObject *>());
    }
}

} // namespace
