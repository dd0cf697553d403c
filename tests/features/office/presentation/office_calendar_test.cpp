// The office shell's sections and the calendar's decisions: the grid of a
// month (Monday and Sunday starts, a daylight-saving month), the day cells
// and their chips, where a drop moves an intervention, the proposed times,
// the clamped section index and the tour's section switcher; the dialogs'
// choices over a local database: no client, no active technician, a
// deactivated technician, and what save writes for blanks and "unassigned".
#include "office_screen_world.h"

#include "app/app_pages.h"
#include "core/router/shell_navigation.h"
#include "features/office/presentation/screens/calendar_grid.h"
#include "features/office/presentation/screens/calendar_view_model.h"
#include "features/office/presentation/screens/office_sections.h"
#include "features/office/presentation/screens/office_shell_view_model.h"
#include "features/office/presentation/widgets/date_time_field_model.h"
#include "features/office/presentation/widgets/day_detail_view_model.h"
#include "l10n/generated/app_localizations.h"

#include "support/fake_clock.h"
#include "support/scoped_time_zone.h"
#include "support/snack_bar_recorder.h"

#include <QSignalSpy>

using namespace calendar_grid;

namespace {

// Local time with zero seconds. The results therefore follow the time zone in force when it is
// called, which matters to the daylight-saving test.
QDateTime at(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Sets just the fields that the grid tests look at and leaves the others at their defaults, so no
// database is needed.
Intervention scheduled(qint64 id, const QDateTime &when, const QString &client = QStringLiteral("Rossi"))
{
    return Intervention{.id = id, .clientName = client, .scheduledAt = when};
}

} // namespace

TEST(CalendarGridTest, TheGridStartsOnTheMondayOnOrBeforeTheFirstAndCoversSixWeeks)
{
    const struct {
        QDate month;
        QDate start;
    } cases[] = {
        {QDate(2025, 9, 17), QDate(2025, 9, 1)},  // the 1st is a Monday
        {QDate(2026, 3, 31), QDate(2026, 2, 23)}, // the 1st is a Sunday: six days earlier
        {QDate(2026, 1, 1), QDate(2025, 12, 29)}, // across the year
    };
    for (const auto &c : cases) {
        EXPECT_EQ(gridStart(c.month), c.start) << c.month.toString(Qt::ISODate).toStdString();
        // The date given as today and the empty list have no bearing here, as only the dates of
        // the cells are checked.
        const QList<DayCell> cells = monthCells(c.month, QDate(2026, 3, 18), {});
        ASSERT_EQ(cells.size(), 42);
        EXPECT_EQ(cells.first().date, c.start);
        // Six weeks of seven days make 42 cells, so the last lies 41 days after the first: for
        // March 2026 the grid runs from 23 February to 5 April.
        EXPECT_EQ(cells.last().date, c.start.addDays(41));
    }
}

TEST(CalendarGridTest, ADaylightSavingMonthKeepsConsecutiveDaysAndEachInterventionOnItsDay)
{
    // Must come before the first local time is built. In a zone without clock changes both ranges
    // would last exactly 42 times 24 hours, and the inequality below would fail.
    const ScopedTimeZone rome("Europe/Rome");
    // Clocks go forward on 29 March 2026 and back on 25 October 2026.
    for (const QDate month : {QDate(2026, 3, 1), QDate(2026, 10, 1)}) {
        // The end is exclusive: it is the midnight after the last cell. For March 2026 the range
        // goes from 23 February 00:00 to 6 April 00:00.
        const DateRange range = monthRange(month);
        EXPECT_EQ(range.start, gridStart(month).startOfDay());
        EXPECT_EQ(range.end, gridStart(month).addDays(42).startOfDay());
        // 42 days of 24 hours are 3,628,800 seconds. The March range is one hour shorter, at
        // 3,625,200, and the October one an hour longer, at 3,632,400.
        EXPECT_NE(range.start.secsTo(range.end), 42 * 86400) << "the range counts calendar days";

        const QDate change = month.month() == 3 ? QDate(2026, 3, 29) : QDate(2026, 10, 25);
        // These times catch a day index computed from elapsed seconds. Midnight on 30 March comes
        // 23 hours after the 29th began and would stay on the 29th; 23:30 on 25 October comes 24.5
        // hours after that day began and would slip to the 26th.
        const QList<Intervention> list{scheduled(1, QDateTime(change, QTime(0, 30))),
                                       scheduled(2, QDateTime(change, QTime(23, 30))),
                                       scheduled(3, QDateTime(change.addDays(1), QTime(0, 0)))};
        const QList<DayCell> cells = monthCells(month, month, list);
        for (int k = 1; k < cells.size(); ++k) {
            EXPECT_EQ(cells[k - 1].date.addDays(1), cells[k].date);
        }
        // Cells are consecutive days, so the distance in days from the grid's start is the
        // position: 34 for 29 March and 27 for 25 October.
        const qint64 index = gridStart(month).daysTo(change);
        EXPECT_EQ(cells[index].interventions.size(), 2);
        EXPECT_EQ(cells[index + 1].interventions.size(), 1);
        // The end of a day is the next local midnight, which here is 23 hours after its start in
        // March and 25 in October.
        EXPECT_EQ(dayRange(change).end, change.addDays(1).startOfDay());
    }
}

TEST(CalendarGridTest, CellsHoldTheirDaysInterventionsByTimeAndLeaveOutTheRest)
{
    const QDate month(2026, 3, 1);
    // The three jobs of the 18th are deliberately out of time order, and the others probe the
    // edges of the grid and a missing time.
    const QList<Intervention> list{
        scheduled(1, at(2026, 3, 18, 15, 0)), scheduled(2, at(2026, 3, 18, 8, 0)),
        scheduled(3, at(2026, 3, 18, 11, 0)), Intervention{.id = 4, .clientName = QStringLiteral("no time")},
        scheduled(5, at(2026, 2, 22, 9, 0)), // the day before the grid
        scheduled(6, at(2026, 4, 5, 9, 0)),  // the grid's last day
        scheduled(7, at(2026, 4, 6, 9, 0)),  // the day after it
    };
    const QList<DayCell> cells = monthCells(month, QDate(2026, 3, 18), list);
    // 18 March lies 23 days after the grid's start on 23 February, so this is cell 23.
    const DayCell &today = cells[gridStart(month).daysTo(QDate(2026, 3, 18))];
    EXPECT_TRUE(today.isToday);
    EXPECT_TRUE(today.inMonth);
    QList<qint64> ids;
    for (const Intervention &i : today.interventions) {
        ids.append(i.id);
    }
    // Ordered by time and not by id or input position: 08:00 is id 2, 11:00 is id 3 and 15:00 is
    // id 1.
    EXPECT_EQ(ids, (QList<qint64>{2, 3, 1}));
    EXPECT_EQ(cells.last().interventions.size(), 1);
    // Inside the grid does not mean inside the month: 5 April and 23 February are shown, but they
    // belong to the neighbouring months.
    EXPECT_FALSE(cells.last().inMonth);
    EXPECT_FALSE(cells.first().inMonth);
    int shown = 0;
    for (const DayCell &cell : cells) {
        shown += static_cast<int>(cell.interventions.size());
    }
    // Three on the 18th and one on 5 April. The one without a time and the two just outside the
    // grid appear in no cell.
    EXPECT_EQ(shown, 4);
}

TEST(CalendarGridTest, ADropKeepsTheHourAndMinuteOnTheNewDay)
{
    // An empty expected value means that there is nothing to move, either because the day is
    // unchanged or because there is no time to carry over.
    const struct {
        const char *name;
        Intervention intervention;
        QDate day;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"three days later", scheduled(1, QDateTime(QDate(2026, 3, 18), QTime(23, 30, 45))),
         QDate(2026, 3, 21), at(2026, 3, 21, 23, 30)},
        {"into the previous month", scheduled(1, at(2026, 3, 2, 8, 15)), QDate(2026, 2, 27),
         at(2026, 2, 27, 8, 15)},
        {"its own day", scheduled(1, at(2026, 3, 18, 9, 0)), QDate(2026, 3, 18), std::nullopt},
        {"without a time", Intervention{.id = 1}, QDate(2026, 3, 18), std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(rescheduledTo(c.intervention, c.day), c.expected) << c.name;
    }
}

TEST(CalendarGridTest, ProposedTimes)
{
    // The proposal lies strictly later than the given time, so 10:00 sharp gives 11:00 and not
    // 10:00. The carry goes through the day and, on 31 December, through the year.
    EXPECT_EQ(nextFullHour(at(2026, 3, 18, 23, 30)), at(2026, 3, 19, 0, 0));
    EXPECT_EQ(nextFullHour(at(2026, 12, 31, 23, 59)), at(2027, 1, 1, 0, 0));
    EXPECT_EQ(nextFullHour(at(2026, 3, 18, 10, 0)), at(2026, 3, 18, 11, 0));
    EXPECT_EQ(morningOf(QDate(2026, 3, 18)), at(2026, 3, 18, 9, 0));
    const DateTimeFieldModel field;
    EXPECT_EQ(field.combine(QStringLiteral("2026-05-02"), 7, 45), at(2026, 5, 2, 7, 45));
    // An unreadable day gives an invalid date-time, so a caller can recognise it instead of
    // receiving some default date.
    EXPECT_FALSE(field.combine(QStringLiteral("not a day"), 7, 45).isValid());
}

TEST(DateTimeFieldTest, ThePickerWindowCountsCalendarDaysFromToday)
{
    // The field is not handed this clock, yet its first and last dates follow it, so the clock has
    // to exist before they are asked for.
    const FakeClock clock(at(2026, 3, 18, 10, 0));
    DateTimeFieldModel field;
    field.setLocaleName(QStringLiteral("it"));
    EXPECT_EQ(field.firstDate(), QStringLiteral("2025-03-18"));
    // The window reaches 365 days back and 730 days ahead. As 2028 has a 29 February, 730 days end
    // on 17 March and not on the 18th.
    EXPECT_EQ(field.lastDate(), QStringLiteral("2028-03-17"));
    EXPECT_EQ(field.text(at(2026, 3, 18, 9, 5)), QStringLiteral("18/03/2026 · 09:05"));
}

TEST(OfficeSectionsTest, OnlyBuiltSectionsAreShownAndTheTourSwitchesAmongThem)
{
    OfficeScreenWorld world;
    ProviderContainer &container = *world.container;
    // Taken from the table itself, so the checks on the last section stay valid when sections are
    // added in between.
    const int count = static_cast<int>(officeScreenEntries().size());
    ASSERT_GE(count, 1);
    // The dashboard opens the shell; the calendar follows it.
    EXPECT_EQ(officeScreenIndexOf(OfficeScreenId::dashboard), 0);
    EXPECT_EQ(officeScreenIndexOf(OfficeScreenId::calendario), 1);
    EXPECT_EQ(officeScreenIndexOf(OfficeScreenId::impostazioni), count - 1);
    EXPECT_EQ(officeNavAnchorId(OfficeScreenId::calendario), QStringLiteral("office.nav.calendario"));
    EXPECT_EQ(officeNavAnchorId(OfficeScreenId::rapportiIntervento),
              QStringLiteral("office.nav.rapportiIntervento"));

    // Built on the same container as the indices set below, so it sees each change of the section
    // provider.
    OfficeShellViewModel shell(container, world.localizer, officeSectionMounts());
    // The index set from outside may lie out of range. The view model bounds what it reports: too
    // large gives the last section, negative gives the first.
    container.notifier(officeShellTabIndexProvider).setState(14);
    EXPECT_EQ(shell.selectedIndex(), count - 1) << "an index beyond the last selects the last";
    container.notifier(officeShellTabIndexProvider).setState(-3);
    EXPECT_EQ(shell.selectedIndex(), 0);

    const struct {
        const char *name;
        // A QVariant, because targets of different roles have different enum types. The office and
        // technician enums both have a calendario value, so the type decides and not the name.
        QVariant target;
        bool switches;
        // The section index afterwards.
        int index;
    } cases[] = {
        {"a shown section", QVariant::fromValue(OfficeScreenId::calendario), true, 1},
        {"the last section, the settings", QVariant::fromValue(OfficeScreenId::impostazioni), true,
         count - 1},
        {"another role's section", QVariant::fromValue(TechnicianScreenId::calendario), false, 7},
        {"no target", QVariant(), false, 7},
    };
    for (const auto &c : cases) {
        // Every case starts again from 7, so a target that is refused must leave exactly this
        // value behind.
        container.notifier(officeShellTabIndexProvider).setState(7);
        EXPECT_EQ(navigateOfficeTour(container, c.target), c.switches) << c.name;
        EXPECT_EQ(container.read(officeShellTabIndexProvider), c.index) << c.name;
    }

    // One destination for each entry, in the order of the table. The label comes from the current
    // language's catalogue, while the anchor is a fixed id.
    const QVariantList destinations = shell.destinations();
    ASSERT_EQ(destinations.size(), count);
    EXPECT_EQ(destinations[0].toMap()[QStringLiteral("anchor")].toString(),
              QStringLiteral("office.nav.dashboard"));
    EXPECT_EQ(destinations[1].toMap()[QStringLiteral("label")].toString(),
              world.localizer.catalogue().sectionCalendar());
    EXPECT_EQ(destinations[1].toMap()[QStringLiteral("anchor")].toString(),
              QStringLiteral("office.nav.calendario"));
    EXPECT_EQ(shell.userName(), QStringLiteral("Giulia Bianchi"));
    EXPECT_EQ(shell.companyCode(), QStringLiteral("ACME"));
}

TEST(CalendarViewModelTest, AFiveJobDayShowsThreeChipsInTimeOrderAndTheMoreLine)
{
    // Must be in place before the calendar is made, since the month it opens on and the cell
    // marked as today depend on it.
    const FakeClock clock(at(2026, 3, 18, 10, 0));
    OfficeScreenWorld world;
    // Inserted out of order on purpose, so the chips come out by time only if they are sorted.
    for (const int hour : {16, 8, 12, 10, 14}) {
        world.addIntervention(QStringLiteral("Cliente %1").arg(hour), at(2026, 3, 18, hour, 0));
    }
    // Three jobs just fill the cell. This is the boundary at which the line for further jobs must
    // still be missing.
    world.addIntervention(QStringLiteral("Tre"), at(2026, 3, 19, 9, 0));
    world.addIntervention(QStringLiteral("Tre"), at(2026, 3, 19, 10, 0));
    world.addIntervention(QStringLiteral("Tre"), at(2026, 3, 19, 11, 0));
    CalendarViewModel calendar(*world.container, world.localizer);
    // The interventions arrive from the database asynchronously, so the cells are read once
    // loading has ended. The copy taken then is not affected by the month changes at the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calendar.loading(); }));
    const QVariantList cells = calendar.cells();
    const auto cellOf = [&](const QString &day) {
        for (const QVariant &cell : cells) {
            if (cell.toMap()[QStringLiteral("date")] == day) {
                return cell.toMap();
            }
        }
        // An unknown day gives an empty map, so a missing cell makes the checks below fail instead
        // of crashing the test.
        return QVariantMap();
    };
    const QVariantMap busy = cellOf(QStringLiteral("2026-03-18"));
    QStringList texts;
    for (const QVariant &chip : busy[QStringLiteral("chips")].toList()) {
        texts.append(chip.toMap()[QStringLiteral("text")].toString());
    }
    EXPECT_EQ(texts, (QStringList{"08:00 Cliente 8", "10:00 Cliente 10", "12:00 Cliente 12"}));
    // Five jobs less the three chips leave two for this line. The narrow cell shows a single job,
    // so its own line counts four here and two on the day with three jobs.
    EXPECT_EQ(busy[QStringLiteral("moreText")].toString(), world.localizer.catalogue().techCalendarMore(2));
    // A phone's narrow cell: the first chip's time over its client, then the other four.
    const QVariantMap first = busy[QStringLiteral("chips")].toList().first().toMap();
    EXPECT_EQ(first[QStringLiteral("time")].toString(), QStringLiteral("08:00"));
    EXPECT_EQ(first[QStringLiteral("client")].toString(), QStringLiteral("Cliente 8"));
    EXPECT_EQ(busy[QStringLiteral("narrowMoreText")].toString(), world.localizer.catalogue().techCalendarMore(4));
    EXPECT_TRUE(busy[QStringLiteral("isToday")].toBool());
    const QVariantMap three = cellOf(QStringLiteral("2026-03-19"));
    EXPECT_EQ(three[QStringLiteral("chips")].toList().size(), 3);
    EXPECT_EQ(three[QStringLiteral("moreText")].toString(), QString());
    EXPECT_EQ(three[QStringLiteral("narrowMoreText")].toString(), world.localizer.catalogue().techCalendarMore(2));

    // The month is held as its first day: one step on gives 1 April, two steps back give 1
    // February, and showToday returns to the clock's month.
    calendar.nextMonth();
    EXPECT_EQ(calendar.month(), QDate(2026, 4, 1));
    calendar.previousMonth();
    calendar.previousMonth();
    EXPECT_EQ(calendar.month(), QDate(2026, 2, 1));
    calendar.showToday();
    EXPECT_EQ(calendar.month(), QDate(2026, 3, 1));
}

TEST(CalendarViewModelTest, WithoutClientsTheButtonShowsTheSnackBarAndNoDialog)
{
    OfficeScreenWorld world;
    // A technician exists but no client, so the missing client alone must be what stops the
    // dialog.
    world.addTechnician(QStringLiteral("Marco Neri"));
    CalendarViewModel calendar(*world.container, world.localizer);
    // The recorder and the spy are set up before the button is triggered, so that neither a
    // message nor a dialog request is missed.
    SnackBarRecorder snackBars;
    QSignalSpy dialogs(&calendar, &CalendarViewModel::createDialogRequested);
    calendar.newIntervention();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snackBars.texts.isEmpty(); }, 5000));
    EXPECT_EQ(snackBars.texts, QStringList{world.localizer.catalogue().scheduleAddClientFirst()});
    // The snack bar has already been seen. The extra wait covers a dialog request that might still
    // follow it.
    QTest::qWait(50);
    EXPECT_EQ(dialogs.count(), 0);
}

TEST(CalendarViewModelTest, WithoutActiveTechniciansOnlyUnassignedIsOffered)
{
    OfficeScreenWorld world;
    world.addClient(QStringLiteral("Rossi Srl"), true);
    world.addClient(QStringLiteral("Bianchi Spa"));
    // The false flag adds the technician as inactive. The list of choices must leave him out,
    // since he is not assigned to anything here.
    world.addTechnician(QStringLiteral("Marco Neri"), false);
    CalendarViewModel calendar(*world.container, world.localizer);
    QSignalSpy dialogs(&calendar, &CalendarViewModel::createDialogRequested);
    // The task is run to its end before the spy is read, so no further wait is needed.
    awaitTask(calendar.openCreateDialog(at(2026, 3, 18, 9, 0)));
    ASSERT_EQ(dialogs.count(), 1);
    // The signal carries the dialog's model as its first argument, so the choices can be tested
    // without any window.
    auto *dialog = dialogs.first().first().value<ScheduleInterventionDialogModel *>();
    EXPECT_EQ(dialog->technicianOptions(), QStringList{world.localizer.catalogue().commonUnassigned()});
    // The clients come sorted by name and not in the order added. Bianchi is therefore index 0 and
    // preselected, with no QR code required, and Rossi, who needs one, is index 1.
    EXPECT_EQ(dialog->clientNames(), (QStringList{"Bianchi Spa", "Rossi Srl"}));
    EXPECT_FALSE(dialog->qrRequired());
    dialog->setClientIndex(1);
    EXPECT_TRUE(dialog->qrRequired());
    EXPECT_EQ(dialog->scheduledAt(), at(2026, 3, 18, 9, 0));
}

TEST(CalendarViewModelTest, TheEventDialogKeepsADeactivatedTechnicianAndSaveClearsWhatIsEmpty)
{
    OfficeScreenWorld world;
    world.addTechnician(QStringLiteral("Anna Gialli"));
    world.addTechnician(QStringLiteral("Marco Neri"), false);
    // The assigned technician is the inactive one, so the dialog has to offer a name that the list
    // of active technicians does not contain.
    const qint64 id = world.addIntervention(QStringLiteral("Rossi Srl"), at(2026, 3, 18, 9, 0),
                                            ReportApprovalStatus::pendingApproval,
                                            QStringLiteral("Marco Neri"), QStringLiteral("citofono 3"));
    CalendarViewModel calendar(*world.container, world.localizer);
    QSignalSpy dialogs(&calendar, &CalendarViewModel::eventDialogRequested);
    awaitTask(calendar.showEventDetailDialog(*world.intervention(id)));
    ASSERT_EQ(dialogs.count(), 1);
    auto *dialog = dialogs.first().first().value<EventDetailDialogModel *>();
    const AppLocalizations &t = world.localizer.catalogue();
    EXPECT_EQ(dialog->technicianOptions(),
              (QStringList{t.commonUnassigned(), "Anna Gialli", t.scheduleInactiveTechnician("Marco Neri")}));
    // Position 2 follows from the order of the list: unassigned, then the active technician, then
    // the inactive one who is currently assigned.
    EXPECT_EQ(dialog->technicianIndex(), 2);
    EXPECT_EQ(dialog->initialNotes(), QStringLiteral("citofono 3"));
    EXPECT_EQ(dialog->approvalText(), t.scheduleApprovalStatus(t.approvalPending()));

    const InterventionRescheduleOptions kept = dialog->saveOptions(QStringLiteral("  suonare  "));
    // The plain name is handed on, not the list's label that marks him as inactive. Saving the
    // label would change the name stored in the row.
    EXPECT_EQ(kept.assignedTechnician, QStringLiteral("Marco Neri"));
    EXPECT_FALSE(kept.clearAssignedTechnician);
    EXPECT_EQ(kept.officeNotes, QStringLiteral("suonare"));
    EXPECT_FALSE(kept.clearOfficeNotes);

    dialog->setTechnicianIndex(0);
    // Spaces and line breaks count as blank. A cleared field is expressed by two things together:
    // no value, and its clear flag set to true.
    const InterventionRescheduleOptions cleared = dialog->saveOptions(QStringLiteral("   \n "));
    EXPECT_EQ(cleared.assignedTechnician, std::nullopt);
    EXPECT_TRUE(cleared.clearAssignedTechnician);
    EXPECT_EQ(cleared.officeNotes, std::nullopt);
    EXPECT_TRUE(cleared.clearOfficeNotes);

    // Saving the kept technician writes it back unchanged.
    dialog->setTechnicianIndex(2);
    // The spy is connected before save is called. Its wait accepts only a signal that arrives
    // after the wait has begun, so the save has to finish through the event loop.
    QSignalSpy finished(dialog, &EventDetailDialogModel::finished);
    dialog->save(QStringLiteral("suonare"));
    ASSERT_TRUE(finished.wait(5000));
    // Read afresh from the database, so this checks what was written and not what the dialog still
    // holds.
    EXPECT_EQ(world.intervention(id)->assignedTechnician, QStringLiteral("Marco Neri"));
    EXPECT_EQ(world.intervention(id)->officeNotes, QStringLiteral("suonare"));
}

TEST(DayDetailTest, TheOpeningCurvesStartHiddenAndSettleUpright)
{
    // The argument is the progress of the opening, from 0 to 1. At 0 there is no blur and the
    // panel is small and tilted; at 1 it has full size and stands upright.
    EXPECT_DOUBLE_EQ(DayDetailViewModel::blurSigma(0), 0);
    EXPECT_NEAR(DayDetailViewModel::blurSigma(1), 9, 1e-9);
    EXPECT_NEAR(DayDetailViewModel::dimOpacity(1), 0.38, 1e-9);
    EXPECT_NEAR(DayDetailViewModel::panelScale(0), 0.7, 1e-9);
    EXPECT_NEAR(DayDetailViewModel::panelScale(1), 1.0, 1e-9);
    // The starting tilt of 0.45 radians is converted to degrees, about 25.78, hence the slightly
    // wider tolerance.
    EXPECT_NEAR(DayDetailViewModel::panelTiltDegrees(0), 0.45 * 180 / M_PI, 1e-6);
    EXPECT_NEAR(DayDetailViewModel::panelTiltDegrees(1), 0, 1e-9);
    // The back-curve overshoots on its way.
    EXPECT_GT(DayDetailViewModel::panelScale(0.6), 1.0);
    EXPECT_EQ(DayDetailViewModel::panelOpacity(2), 1.0) << "t is clamped";
}
