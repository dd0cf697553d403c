// The technician's home and its sections over a local database: the stored
// section index clamped to the shown sections, the tour's section switcher,
// logout and a new sign-in in the same run; today's and the reports' cards
// (colours, pills, the missing address, the tour anchor of the first card,
// empty and failing lists); the calendar's month (grid start, a
// daylight-saving month, the bounds of the watched range, a five-job day and
// its sheet, the month actions, the today cell at local midnight).
#include "technician_home_world.h"

#include "app/app_pages.h"
#include "core/router/logout.h"
#include "core/router/shell_navigation.h"
#include "features/technician/presentation/screens/technician_calendar_view_model.h"
#include "features/technician/presentation/screens/technician_home_view_model.h"
#include "features/technician/presentation/screens/technician_intervention_lists.h"
#include "features/technician/presentation/screens/technician_sections.h"

#include <QColor>
#include <QSignalSpy>

using namespace technician_home_testing;

namespace {

using S = ReportApprovalStatus;

// An index past the end gives an empty map, so a missing card reads as empty strings instead of
// crashing. Tests therefore assert the card count before comparing fields, or an expected empty
// text would pass on a card that does not exist.
QVariantMap cardAt(const TechnicianInterventionListViewModel &list, int index)
{
    return list.cards()->list().value(index).toMap();
}

// Runs the event loop while it polls, for at most five seconds, because the lists are filled by
// database watches that deliver later. A timeout returns false, and callers stop on it since the
// cards would not be ready to read.
bool waitForState(const TechnicianInterventionListViewModel &list, const QString &state)
{
    return QTest::qWaitFor([&] { return list.state() == state; }, 5000);
}

// Finds the cell by its ISO date text and returns a copy, so call it again after the calendar has
// changed. A date outside the grid gives an empty map, whose flags read as false and whose chips
// read as an empty list.
QVariantMap cellOf(const TechnicianCalendarViewModel &calendar, QDate date)
{
    for (const QVariant &cell : calendar.cells()) {
        if (cell.toMap().value(QStringLiteral("date")).toString() == date.toString(Qt::ISODate)) {
            return cell.toMap();
        }
    }
    return {};
}

// Keeps the order in which the cell holds its chips, so a comparison also checks their sorting. It
// gives an empty list for a day without jobs and for the empty map of a date outside the grid,
// which is why tests can wait on it.
QStringList chipTexts(const QVariantMap &cell)
{
    QStringList texts;
    for (const QVariant &chip : cell.value(QStringLiteral("chips")).toList()) {
        texts.append(chip.toMap().value(QStringLiteral("text")).toString());
    }
    return texts;
}

// Waits until the calendar shows its month's list (or its failure).
bool waitForMonth(const TechnicianCalendarViewModel &calendar)
{
    // The end of loading alone does not show that jobs arrived. Tests that check chips wait for
    // the chips themselves, and this wait serves those that need only the cells.
    return QTest::qWaitFor([&] { return !calendar.loading(); }, 5000);
}

} // namespace

// ---- the shell

TEST(TechnicianHomeTest, TheStoredIndexIsClampedToTheShownSections)
{
    TechnicianHomeWorld world;
    TechnicianHomeViewModel home(*world.container, world.localizer, technicianSectionMounts());
    const int last = home.sectionCount() - 1;
    ASSERT_EQ(visibleTechnicianEntries().last().id, TechnicianScreenId::impostazioni);
    // With eight sections the last index is 7, so a stored 12 and a stored 8 both show 7, while -1
    // shows 0. An index already in range, such as 2, passes unchanged.
    const struct {
        int stored;
        int shown;
    } cases[] = {{12, last}, {-1, 0}, {0, 0}, {2, 2}, {last + 1, last}};
    for (const auto &c : cases) {
        // Writes the provider directly instead of calling select(), which refuses an index out of
        // range. This is how a stale or foreign index reaches the view model, and the clamping has
        // to happen when it is read.
        world.container->notifier(technicianShellTabIndexProvider).setState(c.stored);
        EXPECT_EQ(home.selectedIndex(), c.shown) << c.stored;
    }
}

TEST(TechnicianHomeTest, TheDestinationsAreTheShownSectionsWithTheirLabelsAnchorsAndSelectedIcon)
{
    TechnicianHomeWorld world;
    TechnicianHomeViewModel home(*world.container, world.localizer, technicianSectionMounts());
    const AppLocalizations &t = world.texts();
    const QVariantList destinations = home.destinations();
    // An assertion rather than an expectation, since the loop below indexes the list up to 7.
    ASSERT_EQ(destinations.size(), 8);
    // The order counts as much as the contents: a row's position is the index that select(), the
    // stored tab index and the tour all use. Moving a section also means changing the expected
    // indexes in the tour test.
    const struct {
        QString label;
        QString anchor;
        QString page;
    } expected[] = {
        {t.sectionToday(), "technician.nav.oggi", "TechnicianTodayScreen.qml"},
        {t.sectionCalendar(), "technician.nav.calendario", "TechnicianCalendarScreen.qml"},
        {t.sectionReports(), "technician.nav.rapporti", "TechnicianReportsScreen.qml"},
        {t.tourClientCampagneTitle(), "technician.nav.campagne",
         "qrc:/Vantoro/Campaigns/screens/TechnicianCampaignsScreen.qml"},
        {t.sectionSafety(), "technician.nav.sicurezza",
         "qrc:/Vantoro/Documents/screens/ReadOnlyMaterialSafetySheetsScreen.qml"},
        {t.moduleCompliance(), "technician.nav.compliance",
         "qrc:/Vantoro/Compliance/screens/ComplianceView.qml"},
        {t.attendanceTitle(), "technician.nav.presenze", "TechnicianAttendanceScreen.qml"},
        {t.tourClientImpostazioniTitle(), "technician.nav.impostazioni",
         "qrc:/Vantoro/Settings/cards/member_pages/TechnicianSettingsScreen.qml"},
    };
    for (int i = 0; i < 8; ++i) {
        const QVariantMap destination = destinations[i].toMap();
        EXPECT_EQ(destination.value("label").toString(), expected[i].label);
        EXPECT_EQ(destination.value("anchor").toString(), expected[i].anchor);
        EXPECT_EQ(destination.value("page").toString(), expected[i].page);
    }
    // The selected section shows its selected icon, the others their own.
    QSignalSpy changed(&home, &TechnicianHomeViewModel::destinationsChanged);
    home.select(1);
    // At least one signal is enough, because the number of notifications for one selection is not
    // part of the contract. Without one, QML bindings would go on showing the old icons.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(home.destinations()[1].toMap().value("icon").toString(),
              visibleTechnicianEntries()[1].selectedIcon);
    EXPECT_EQ(home.destinations()[0].toMap().value("icon").toString(), visibleTechnicianEntries()[0].icon);
    // A destination out of range changes nothing.
    home.select(9);
    // Reads the stored value and not selectedIndex(), so the check is on what select() wrote
    // rather than on what clamping makes of it.
    EXPECT_EQ(world.container->read(technicianShellTabIndexProvider), 1);
}

TEST(TechnicianHomeTest, TheTourSwitchesOnlyToShownTechnicianSections)
{
    TechnicianHomeWorld world;
    // Starting from 1 rather than 0 makes a refused target distinguishable from one that falls
    // back to the first section.
    world.container->notifier(technicianShellTabIndexProvider).setState(1);
    // The cases share one container and the index is not reset between them, so the refused
    // targets come first and must all leave it at 1. The accepted ones then move it on from
    // wherever the previous case left it, ending with the step from 7 back to 0.
    const struct {
        const char *what;
        // The type inside the variant decides, not the name. The office's calendario is refused
        // although the technician has a section of that name, and the text "presenze" is refused
        // although the enum value presenze is accepted.
        QVariant target;
        bool switches;
        int index;
    } cases[] = {
        {"an office section", QVariant::fromValue(OfficeScreenId::calendario), false, 1},
        {"a text", QVariant(QStringLiteral("presenze")), false, 1},
        {"nothing", QVariant(), false, 1},
        {"campaigns", QVariant::fromValue(TechnicianScreenId::campagne), true, 3},
        {"safety sheets", QVariant::fromValue(TechnicianScreenId::sicurezza), true, 4},
        {"compliance", QVariant::fromValue(TechnicianScreenId::compliance), true, 5},
        {"attendance", QVariant::fromValue(TechnicianScreenId::presenze), true, 6},
        {"settings", QVariant::fromValue(TechnicianScreenId::impostazioni), true, 7},
        {"today", QVariant::fromValue(TechnicianScreenId::oggi), true, 0},
    };
    for (const auto &c : cases) {
        // The return value and the stored index are checked separately, because a refusal must
        // both report false and leave the index alone.
        EXPECT_EQ(navigateTechnicianTour(*world.container, c.target), c.switches) << c.what;
        EXPECT_EQ(world.container->read(technicianShellTabIndexProvider), c.index) << c.what;
    }
}

TEST(TechnicianHomeTest, AfterLogoutANewSignInOpensOnTheFirstSectionAndTheWizardIsNotOfferedAgain)
{
    TechnicianHomeWorld world;
    {
        // The inner block destroys this view model before the logout. What survives into the
        // second sign-in can then come only from the container or from static state.
        TechnicianHomeViewModel home(*world.container, world.localizer, technicianSectionMounts());
        home.startUp();
        EXPECT_TRUE(TechnicianHomeViewModel::permissionsWizardHandled());
        home.select(2);
        EXPECT_EQ(home.selectedIndex(), 2);
    }
    performLogout(*world.container);
    // No view model is alive here, so the reset is seen in the provider itself and is the work of
    // performLogout, not of a newly built home.
    EXPECT_EQ(world.container->read(technicianShellTabIndexProvider), 0);
    // The flag lives for the whole run.
    EXPECT_TRUE(TechnicianHomeViewModel::permissionsWizardHandled());

    world.signIn(QStringLiteral("Anna Gialli"));
    // Built over the same container as the first one, as happens when a second person signs in
    // without restarting the app.
    TechnicianHomeViewModel home(*world.container, world.localizer, technicianSectionMounts());
    EXPECT_EQ(home.selectedIndex(), 0);
    EXPECT_EQ(home.sectionPage(home.selectedIndex()), QStringLiteral("TechnicianTodayScreen.qml"));
    home.startUp();
    EXPECT_TRUE(TechnicianHomeViewModel::permissionsWizardHandled());
}

TEST(TechnicianHomeTest, EachSectionGetsTheViewModelOfItsPage)
{
    TechnicianHomeWorld world;
    TechnicianHomeViewModel home(*world.container, world.localizer, technicianSectionMounts());
    // Declared after the world and the home, so it is destroyed first. The view models parented to
    // it are deleted with it while the container they were built on still exists.
    QObject owner;
    // Compared with the meta-object's class name, so each class needs its own Q_OBJECT; without it
    // the name of its base class would be reported. The loop indexes this array by section, so a
    // new section needs its entry here in the same position.
    const char *const classes[] = {"TechnicianTodayViewModel",          "TechnicianCalendarViewModel",
                                   "TechnicianReportsViewModel",        "TechnicianCampaignsViewModel",
                                   "MaterialSafetySheetsListViewModel", "ComplianceViewModel",
                                   "TechnicianAttendanceViewModel",     "MemberSettingsViewModel"};
    for (int i = 0; i < home.sectionCount(); ++i) {
        QObject *viewModel = home.createSectionViewModel(i, &owner);
        ASSERT_TRUE(viewModel);
        EXPECT_STREQ(viewModel->metaObject()->className(), classes[i]);
        EXPECT_EQ(viewModel->parent(), &owner);
    }
    // Indexes on both sides of the range are covered: one past the end creates no view model, and
    // -1 gives an empty page name.
    EXPECT_EQ(home.createSectionViewModel(home.sectionCount(), &owner), nullptr);
    EXPECT_EQ(home.sectionPage(-1), QString());
}

// ---- today and reports

TEST(TechnicianListsTest, TodaysCardsShowStatusAddressAndTheAnchorOnTheFirstOnly)
{
    TechnicianHomeWorld world;
    const AppLocalizations &t = world.texts();
    const qint64 done = world.add({.clientName = QStringLiteral("Hotel Miramare"),
                                   .clientAddress = QStringLiteral("Lungomare 4, Rimini"),
                                   .scheduledAt = at(2026, 3, 18, 8, 0),
                                   .status = InterventionStatus::completed,
                                   .completedAt = at(2026, 3, 18, 9, 0)});
    // Status and technician are left out here and come from the world's defaults. The expected
    // pill for such a job is the one for work in progress.
    world.add({.clientName = QStringLiteral("Pizzeria Da Mario"),
               .clientAddress = QStringLiteral("Via Dante 7, Milano"),
               .scheduledAt = at(2026, 3, 18, 11, 0)});
    // The address is left out here but given as an empty QString in the next job, and the two
    // differ on the card. An absent address shows the missing-address text, while one that is
    // present but empty is shown as it is.
    world.add({.clientName = QStringLiteral("Condominio Aurora"), .scheduledAt = at(2026, 3, 18, 14, 0)});
    world.add({.clientName = QStringLiteral("Panificio Verdi"),
               .clientAddress = QString(),
               .scheduledAt = at(2026, 3, 18, 16, 0)});
    // Tomorrow's and another technician's are not listed.
    world.scheduled(QStringLiteral("Domani Srl"), at(2026, 3, 19, 8, 0));
    // Scheduled for the same day at 09:00, between the first two listed jobs, so only the
    // technician's name can keep it out. If it were let in, the count would be 5 and the later
    // cards would shift.
    world.add({.clientName = QStringLiteral("Altro Srl"),
               .assignedTechnician = QStringLiteral("Anna Gialli"),
               .scheduledAt = at(2026, 3, 18, 9, 0)});

    TechnicianTodayViewModel today(*world.container, world.localizer);
    ASSERT_TRUE(waitForState(today, QStringLiteral("list")));
    EXPECT_EQ(today.title(), t.techTodayTitle());
    ASSERT_EQ(today.cards()->count(), 4);
    // A completed job uses one green for tint and accent, while a job in progress pairs the orange
    // tint with a darker orange accent. Both fields are therefore compared separately for each
    // card.
    const QColor green(0x2F, 0xBF, 0x71), orange(0xFF, 0x6B, 0x35), darkOrange(0xCC, 0x55, 0x10);
    const struct {
        QString title;
        QString subtitle;
        QString pill;
        QColor tint;
        QColor accent;
        QString anchor;
    } expected[] = {
        {"Hotel Miramare", "Lungomare 4, Rimini", t.techStatusCompleted(), green, green,
         "technician.el.today_first_card"},
        {"Pizzeria Da Mario", "Via Dante 7, Milano", t.techStatusInProgress(), orange, darkOrange, ""},
        {"Condominio Aurora", t.techAddressMissing(), t.techStatusInProgress(), orange, darkOrange, ""},
        // An empty address shows an empty line.
        {"Panificio Verdi", "", t.techStatusInProgress(), orange, darkOrange, ""},
    };
    for (int i = 0; i < 4; ++i) {
        const QVariantMap card = cardAt(today, i);
        EXPECT_EQ(card.value("title").toString(), expected[i].title) << i;
        EXPECT_EQ(card.value("subtitle").toString(), expected[i].subtitle) << i;
        EXPECT_EQ(card.value("pill").toString(), expected[i].pill) << i;
        EXPECT_EQ(card.value("tint").value<QColor>(), expected[i].tint) << i;
        EXPECT_EQ(card.value("accent").value<QColor>(), expected[i].accent) << i;
        EXPECT_EQ(card.value("anchor").toString(), expected[i].anchor) << i;
    }

    QSignalSpy navigation(&today, &TechnicianInterventionListViewModel::navigationRequested);
    // The view model does not navigate itself; it emits the route for the page to follow. The
    // signal comes during the call, so the count can be read without waiting. An id of 7 would
    // give "/technician/7".
    today.openIntervention(done);
    ASSERT_EQ(navigation.count(), 1);
    EXPECT_EQ(navigation.first().first().toString(), QStringLiteral("/technician/%1").arg(done));
}

TEST(TechnicianListsTest, ReportsShowTheApprovalColourAndLabelAndTheCompletionTime)
{
    TechnicianHomeWorld world;
    const AppLocalizations &t = world.texts();
    // Written in rising order of completion, the reverse of the expected cards, so a list left in
    // insertion order would fail.
    world.completed(QStringLiteral("Rossi Srl"), at(2026, 3, 18, 8, 15), S::notSubmitted);
    world.completed(QStringLiteral("Bianchi Spa"), at(2026, 3, 18, 9, 40), S::pendingApproval);
    world.completed(QStringLiteral("Hotel Miramare"), at(2026, 3, 18, 9, 50), S::approved);
    // Completed yesterday: not listed.
    world.completed(QStringLiteral("Ieri Srl"), at(2026, 3, 17, 17, 0), S::approved);

    TechnicianReportsViewModel reports(*world.container, world.localizer);
    ASSERT_TRUE(waitForState(reports, QStringLiteral("list")));
    EXPECT_EQ(reports.title(), t.techReportsTitle());
    ASSERT_EQ(reports.cards()->count(), 3);
    // Unlike today's cards, tint and accent share one colour here, chosen by the approval status
    // and not by the progress of the job.
    const struct {
        QString title;
        QString subtitle;
        QString pill;
        QColor colour;
    } expected[] = {
        // Newest completion first.
        {"Hotel Miramare", t.techCompletedAt("09:50"), t.approvalApproved(), QColor(0x2F, 0xBF, 0x71)},
        {"Bianchi Spa", t.techCompletedAt("09:40"), t.approvalPending(), QColor(0xFF, 0x6B, 0x35)},
        {"Rossi Srl", t.techCompletedAt("08:15"), t.approvalNotSubmitted(), QColor(0x10, 0x23, 0x47)},
    };
    for (int i = 0; i < 3; ++i) {
        const QVariantMap card = cardAt(reports, i);
        EXPECT_EQ(card.value("title").toString(), expected[i].title) << i;
        EXPECT_EQ(card.value("subtitle").toString(), expected[i].subtitle) << i;
        EXPECT_EQ(card.value("pill").toString(), expected[i].pill) << i;
        EXPECT_EQ(card.value("tint").value<QColor>(), expected[i].colour) << i;
        EXPECT_EQ(card.value("accent").value<QColor>(), expected[i].colour) << i;
        // The reports list carries no tour anchor.
        EXPECT_EQ(card.value("anchor").toString(), QString()) << i;
    }

    // Approved by the office: the card follows.
    awaitTask(world.database->customStatement(QStringLiteral(
        "UPDATE interventions SET approval_status = 'approved' WHERE client_name = 'Bianchi Spa'")));
    // The card is read afresh on each poll, since the update arrives through the database watch.
    // Index 1 stays the right one because the statement changes only the approval and leaves the
    // completion time, which sets the order, at 09:40.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cardAt(reports, 1).value("pill").toString() == t.approvalApproved(); }, 5000));

    // In another language the cards are built again.
    world.localizer.setLocale(QStringLiteral("de"));
    // No wait is needed, since the cards are rebuilt during setLocale(). The expected texts are
    // fetched again through world.texts() instead of using the reference taken before the switch.
    EXPECT_EQ(reports.title(), world.texts().techReportsTitle());
    EXPECT_EQ(cardAt(reports, 0).value("pill").toString(), world.texts().approvalApproved());
}

TEST(TechnicianListsTest, EmptyAndFailingLists)
{
    TechnicianHomeWorld world;
    TechnicianTodayViewModel today(*world.container, world.localizer);
    TechnicianReportsViewModel reports(*world.container, world.localizer);
    // Waiting for "empty" first matters for the second half of the test: it shows that the lists
    // had loaded properly before the session changes.
    ASSERT_TRUE(waitForState(today, QStringLiteral("empty")));
    ASSERT_TRUE(waitForState(reports, QStringLiteral("empty")));
    EXPECT_EQ(today.emptyText(), world.texts().techTodayEmpty());
    EXPECT_EQ(reports.emptyText(), world.texts().techReportsEmpty());
    // With no first card there is no anchor of today's list.
    EXPECT_EQ(today.cards()->count(), 0);

    // A session without a technician name: the lists show the failure.
    AppSession office;
    office.role = AppRole::office;
    office.companyCode = kCompany;
    // Replaces the session under view models that are already running. The list has to move from
    // "empty" to "error" by following the provider, without being built again.
    world.container->notifier(sessionProvider).setState(office);
    ASSERT_TRUE(waitForState(today, QStringLiteral("error")));
    // Formatting the message with an empty detail and trimming it leaves only its fixed beginning.
    // The check thus holds whatever detail the failure carries.
    EXPECT_TRUE(today.errorText().startsWith(world.texts().commonErrorWithDetail(QString()).trimmed()))
        << today.errorText().toStdString();
    EXPECT_EQ(today.cards()->count(), 0);
}

// ---- the calendar

TEST(TechnicianCalendarTest, TheGridStartsOnTheMondayOnOrBeforeTheFirstAndWatchesFortyTwoDays)
{
    const struct {
        QDate today;
        QDate start;
    } cases[] = {
        {QDate(2025, 9, 17), QDate(2025, 9, 1)},  // the 1st is a Monday
        {QDate(2026, 3, 18), QDate(2026, 2, 23)}, // the 1st is a Sunday: six days of February
    };
    for (const auto &c : cases) {
        // The world takes its date when it is built, so each case needs its own.
        TechnicianHomeWorld world(c.today);
        TechnicianCalendarViewModel calendar(*world.container, world.localizer);
        ASSERT_TRUE(waitForMonth(calendar));
        const QVariantList cells = calendar.cells();
        ASSERT_EQ(cells.size(), 42);
        EXPECT_EQ(cells.first().toMap().value("date").toString(), c.start.toString(Qt::ISODate));
        // The last cell is 41 days after the first, as the first counts among the 42. For March
        // 2026 that is 23 February plus 41 days, which is 5 April.
        EXPECT_EQ(cells.last().toMap().value("date").toString(), c.start.addDays(41).toString(Qt::ISODate));
        // The end is exclusive: the start of the day after the last cell, here 6 April at 00:00.
        // Both bounds come from calendar days and not from 42 times 24 hours, which would miss
        // local midnight by an hour when the clocks change inside the grid.
        const TechnicianCalendarRange range = TechnicianCalendarViewModel::rangeOf(c.today);
        EXPECT_EQ(range.start, c.start.startOfDay());
        EXPECT_EQ(range.end, c.start.addDays(42).startOfDay());
    }
}

TEST(TechnicianCalendarTest, ADaylightSavingMonthKeepsConsecutiveDaysAndEachJobOnItsOwnDay)
{
    // Rome moves its clocks forward on 29 March 2026 and back on 25 October.
    for (const QDate today : {QDate(2026, 3, 10), QDate(2026, 10, 10)}) {
        TechnicianHomeWorld world(today);
        const QDate change = today.month() == 3 ? QDate(2026, 3, 29) : QDate(2026, 10, 25);
        // The two jobs lie an hour apart around the midnight that ends the changed day. In Rome,
        // 24 hours after the start of 29 March is already 01:00 on the 30th, so counting hours
        // would put the 00:30 job a day early. On 25 October it is only 23:00 the same day, and
        // the 23:30 job would land a day late.
        world.scheduled(QStringLiteral("Sera"), QDateTime(change, QTime(23, 30)));
        world.scheduled(QStringLiteral("Mattina"), QDateTime(change.addDays(1), QTime(0, 30)));
        TechnicianCalendarViewModel calendar(*world.container, world.localizer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chipTexts(cellOf(calendar, change)).isEmpty(); }, 5000));
        const QVariantList cells = calendar.cells();
        // Each cell is compared with the one before it, starting at the second. Stepping by 24
        // hours from midnight would show 25 October twice, as that day has 25 hours.
        for (int i = 1; i < cells.size(); ++i) {
            const QDate previous =
                QDate::fromString(cells[i - 1].toMap().value("date").toString(), Qt::ISODate);
            const QDate date = QDate::fromString(cells[i].toMap().value("date").toString(), Qt::ISODate);
            EXPECT_EQ(previous.addDays(1), date);
            EXPECT_EQ(cells[i].toMap().value("day").toInt(), date.day());
        }
        EXPECT_EQ(chipTexts(cellOf(calendar, change)), QStringList{QStringLiteral("23:30 Sera")});
        EXPECT_EQ(chipTexts(cellOf(calendar, change.addDays(1))),
                  QStringList{QStringLiteral("00:30 Mattina")});
    }
}

TEST(TechnicianCalendarTest, AJobAtMidnightAfterTheLastGridDayIsNotShownOneAt2359OfItIs)
{
    TechnicianHomeWorld world; // March 2026: the grid runs from 23 February to 5 April
    // The four jobs sit in pairs one minute apart on either side of the two bounds. The range
    // includes its start and excludes its end, so 00:00 on 23 February belongs to it and 00:00 on
    // 6 April does not.
    world.scheduled(QStringLiteral("Ultimo"), at(2026, 4, 5, 23, 59));
    world.scheduled(QStringLiteral("Fuori"), at(2026, 4, 6, 0, 0));
    world.scheduled(QStringLiteral("Primo"), at(2026, 2, 23, 0, 0));
    world.scheduled(QStringLiteral("Prima"), at(2026, 2, 22, 23, 59));
    TechnicianCalendarViewModel calendar(*world.container, world.localizer);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !chipTexts(cellOf(calendar, QDate(2026, 4, 5))).isEmpty(); }, 5000));
    EXPECT_EQ(chipTexts(cellOf(calendar, QDate(2026, 4, 5))), QStringList{QStringLiteral("23:59 Ultimo")});
    EXPECT_EQ(chipTexts(cellOf(calendar, QDate(2026, 2, 23))), QStringList{QStringLiteral("00:00 Primo")});
    // Counting over the whole grid shows that the two outside jobs are not folded into some other
    // cell, which looking only at the two edge days would miss.
    int chips = 0;
    for (const QVariant &cell : calendar.cells()) {
        chips += static_cast<int>(cell.toMap().value("chips").toList().size());
    }
    EXPECT_EQ(chips, 2);
    // The days of the neighbouring months are greyed but show their jobs.
    EXPECT_FALSE(cellOf(calendar, QDate(2026, 4, 5)).value("inMonth").toBool());
}

TEST(TechnicianCalendarTest, AFiveJobDayShowsThreeChipsAndTheMoreLineAndItsSheetListsAllFive)
{
    TechnicianHomeWorld world;
    const AppLocalizations &t = world.texts();
    // Written out of time order.
    const qint64 last = world.scheduled(QStringLiteral("E"), at(2026, 3, 18, 16, 30), S::approved);
    // A, B and C are the earliest three and each has a different approval state, so the chips that
    // fit in the cell cover three colours. A takes the default state.
    world.scheduled(QStringLiteral("B"), at(2026, 3, 18, 9, 30), S::pendingApproval);
    world.scheduled(QStringLiteral("A"), at(2026, 3, 18, 8, 0));
    world.scheduled(QStringLiteral("D"), at(2026, 3, 18, 14, 0));
    world.scheduled(QStringLiteral("C"), at(2026, 3, 18, 11, 0), S::approved);
    TechnicianCalendarViewModel calendar(*world.container, world.localizer);
    // Waits for exactly three chips, because that is the most a cell shows; waiting for five would
    // time out.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return chipTexts(cellOf(calendar, QDate(2026, 3, 18))).size() == 3; }, 5000));
    const QVariantMap cell = cellOf(calendar, QDate(2026, 3, 18));
    EXPECT_EQ(chipTexts(cell), (QStringList{"08:00 A", "09:30 B", "11:00 C"}));
    // Five jobs less the three chips leave 2 for the line below them.
    EXPECT_EQ(cell.value("moreText").toString(), t.techCalendarMore(2));
    const QVariantList chips = cell.value("chips").toList();
    // The chips use the same approval colours as the cards of the reports list, so a change to one
    // palette should be matched in the other.
    EXPECT_EQ(chips[0].toMap().value("color").value<QColor>(), QColor(0x10, 0x23, 0x47));
    EXPECT_EQ(chips[1].toMap().value("color").value<QColor>(), QColor(0xFF, 0x6B, 0x35));
    EXPECT_EQ(chips[2].toMap().value("color").value<QColor>(), QColor(0x2F, 0xBF, 0x71));
    EXPECT_TRUE(cell.value("isToday").toBool());

    // The sheet is asked for with the same ISO text that a cell carries as its date. It is read
    // without a further wait and is not cut at three rows.
    const QVariantMap sheet = calendar.daySheet(QStringLiteral("2026-03-18"));
    EXPECT_EQ(sheet.value("title").toString(),
              AppDates(QStringLiteral("it")).fullDate(at(2026, 3, 18, 0, 0)));
    const QVariantList rows = sheet.value("rows").toList();
    ASSERT_EQ(rows.size(), 5);
    QStringList clients;
    for (const QVariant &row : rows) {
        clients.append(row.toMap().value("client").toString());
    }
    EXPECT_EQ(clients, (QStringList{"A", "B", "C", "D", "E"}));
    // The last row is E, the job written first, so its time confirms that the rows are sorted by
    // schedule and not by id.
    EXPECT_EQ(rows[4].toMap().value("time").toString(), QStringLiteral("16:30"));

    // A day without jobs still gives a usable sheet, with no rows and a text to show in their
    // place.
    const QVariantMap empty = calendar.daySheet(QStringLiteral("2026-03-19"));
    EXPECT_TRUE(empty.value("rows").toList().isEmpty());
    EXPECT_EQ(empty.value("emptyText").toString(), t.techCalendarDayEmpty());

    QSignalSpy navigation(&calendar, &TechnicianCalendarViewModel::navigationRequested);
    // E has no chip in the cell, so on screen this job can be reached only through the sheet.
    calendar.openIntervention(last);
    ASSERT_EQ(navigation.count(), 1);
    EXPECT_EQ(navigation.first().first().toString(), QStringLiteral("/technician/%1").arg(last));
}

TEST(TechnicianCalendarTest, PreviousNextAndTodayMoveTheMonth)
{
    TechnicianHomeWorld world(QDate(2026, 1, 20));
    TechnicianCalendarViewModel calendar(*world.container, world.localizer);
    // The month is held as its first day, not as the current date. Moving from the 1st is exact in
    // every month, while a 31st would have no counterpart in some of them.
    EXPECT_EQ(calendar.month(), QDate(2026, 1, 1));
    calendar.previousMonth();
    EXPECT_EQ(calendar.month(), QDate(2025, 12, 1));
    EXPECT_EQ(calendar.monthTitle(), QStringLiteral("Dicembre 2025"));
    // Two steps forward from December 2025 pass January and reach February 2026, so the view is
    // away from the current month when showToday() is tried.
    calendar.nextMonth();
    calendar.nextMonth();
    EXPECT_EQ(calendar.month(), QDate(2026, 2, 1));
    calendar.showToday();
    EXPECT_EQ(calendar.month(), QDate(2026, 1, 1));
    // December forward is January of the next year.
    for (int i = 0; i < 11; ++i) {
        calendar.nextMonth();
    }
    EXPECT_EQ(calendar.month(), QDate(2026, 12, 1));
    calendar.nextMonth();
    EXPECT_EQ(calendar.month(), QDate(2027, 1, 1));
    EXPECT_EQ(calendar.todayText(), world.texts().sectionToday());
    EXPECT_EQ(calendar.readOnlyText(), world.texts().techCalendarReadOnly());
}

TEST(TechnicianCalendarTest, TheTodayCellMovesOnAtLocalMidnight)
{
    // Two minutes before midnight, so advancing by three gives 00:01 on 19 March.
    TechnicianHomeWorld world(QDate(2026, 3, 18), QTime(23, 58));
    TechnicianCalendarViewModel calendar(*world.container, world.localizer);
    ASSERT_TRUE(waitForMonth(calendar));
    EXPECT_TRUE(cellOf(calendar, QDate(2026, 3, 18)).value("isToday").toBool());
    // The checks follow at once, so the day change must take effect while the test clock is being
    // advanced. The cells are looked up again because the earlier ones were copies.
    world.clock.advanceSecs(3 * 60);
    EXPECT_FALSE(cellOf(calendar, QDate(2026, 3, 18)).value("isToday").toBool());
    EXPECT_TRUE(cellOf(calendar, QDate(2026, 3, 19)).value("isToday").toBool());
    // And again the next night.
    world.clock.advanceSecs(24 * 3600);
    EXPECT_TRUE(cellOf(calendar, QDate(2026, 3, 20)).value("isToday").toBool());
}
