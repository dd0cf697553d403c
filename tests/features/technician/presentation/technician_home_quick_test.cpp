// The technician's home driven in a Qt Quick window with the mouse: switching
// sections keeps each page's scroll position; a card of today's list and of
// the reports opens "/technician/<id>" above the home and going back returns
// to the same section; the calendar's previous, next and today buttons move
// the month (January back gives December of the year before); a tap on a day
// opens its sheet, and a row of the sheet closes it and opens the
// intervention.
#include "technician_home_window.h"

#include "core/router/shell_navigation.h"
#include "features/technician/presentation/screens/technician_permissions_wizard_view_model.h"

#include "support/fake_permission_service.h"
#include "support/fake_preferences.h"

#include <QQuickStyle>

#include <gtest/gtest.h>

using namespace render_support;
using namespace technician_home_testing;

namespace {

// Runs the real home in a window and works it with mouse clicks and drags. A test first fills the
// world with interventions, then calls show() to build the view on it, then clicks its way through
// section 0 (today), 1 (calendar) and 2 (reports). Pages load and slide in over several frames, so
// nearly every step waits for an item, a stack depth or a sheet before the next click.
class TechnicianHomeQuickTest : public ::testing::Test {
protected:
    // Qt Quick Controls takes its style before the first controls are loaded, so it is set once,
    // ahead of every window.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    // The view goes first because it is built on the world. The errors are checked between the
    // two, so those raised while the window closes count as well.
    void TearDown() override
    {
        view.reset();
        EXPECT_TRUE(world->uncaughtErrors.isEmpty())
            << world->uncaughtErrors.join(QLatin1Char('\n')).toStdString();
        world.reset();
    }
    // A failed ASSERT here leaves this function but not the test, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. The same holds for goBack.
    void show(QSize size = QSize(420, 860))
    {
        view.emplace(*world, size);
        ASSERT_TRUE(view->waitForHome());
    }
    QQuickWindow *window() const { return view->window; }
    // Drags the pointer up over `item` by `distance` pixels, in steps.
    void dragUp(QQuickItem *item, int distance)
    {
        // Starts at 80 % of the item's height, which leaves room to move upwards.
        const QPoint from = item->mapToScene(QPointF(item->width() / 2, item->height() * 0.8)).toPoint();
        QTest::mousePress(window(), Qt::LeftButton, {}, from);
        // Ten moves with 16 ms between them, so the list sees a drag and not a jump: for 400
        // pixels the pointer moves 40 at a time.
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(window(), from - QPoint(0, distance * step / 10), 16);
        }
        QTest::mouseRelease(window(), Qt::LeftButton, {}, from - QPoint(0, distance), 16);
    }
    // The page must lie directly above the home, carry the intervention's id in its name and have
    // finished its transition. A click during the transition could miss its target.
    bool waitForInterventionPage(qint64 id) const
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *page = view->currentPage();
                return view->depth() == 2 && page &&
                       page->objectName() == QStringLiteral("interventionPage:%1").arg(id) &&
                       !view->stack->property("busy").toBool();
            },
            5000);
    }
    // Goes back as the intervention screen's back action does.
    void goBack()
    {
        EXPECT_TRUE(view->router->pop());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view->depth() == 1 && !view->stack->property("busy").toBool(); }, 5000));
    }
    // Reads the title without a null check, so the calendar section must have been shown before.
    QString monthTitle() const
    {
        return view->in(1, QStringLiteral("calendarMonthTitle"))->property("text").toString();
    }

    // Exists before the test body runs, so interventions can be added before the window is there.
    // It is declared before the view, so it is also destroyed after it.
    std::optional<TechnicianHomeWorld> world{std::in_place};
    std::optional<TechnicianHomeView> view;
};

TEST_F(TechnicianHomeQuickTest, SwitchingSectionsKeepsEachPagesScrollPosition)
{
    // Twenty rows in each list make both longer than the window. The scheduled times run in half
    // hours from 7:00 to 16:30, and the two-digit numbers keep the names in the same order as the
    // times.
    for (int i = 0; i < 20; ++i) {
        world->scheduled(QStringLiteral("Cliente %1").arg(i + 1, 2, 10, QLatin1Char('0')),
                         at(2026, 3, 18, 7, 0).addSecs(i * 1800));
        world->completed(QStringLiteral("Rapporto %1").arg(i + 1, 2, 10, QLatin1Char('0')),
                         at(2026, 3, 18, 7, 0).addSecs(i * 120), ReportApprovalStatus::pendingApproval);
    }
    ASSERT_NO_FATAL_FAILURE(show());
    QQuickItem *todayList = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (todayList = view->in(0, QStringLiteral("interventionList"))) && todayList->isVisible();
    }));
    dragUp(todayList, 400);
    // The list can glide on after the release. The position is stored once it rests, because it is
    // compared exactly later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !todayList->property("moving").toBool(); }, 5000));
    const qreal todayScrolled = todayList->property("contentY").toReal();
    EXPECT_GT(todayScrolled, 100);

    click(window(), view->navEntry(2));
    ASSERT_EQ(view->home->selectedIndex(), 2);
    QQuickItem *reportsList = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (reportsList = view->in(2, QStringLiteral("interventionList"))) && reportsList->isVisible();
    }));
    EXPECT_FALSE(view->section(0)->isVisible());
    dragUp(reportsList, 250);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reportsList->property("moving").toBool(); }, 5000));
    const qreal reportsScrolled = reportsList->property("contentY").toReal();
    EXPECT_GT(reportsScrolled, 50);

    // Passes through a third section, so both lists are hidden for a while before they are
    // checked.
    click(window(), view->navEntry(1));
    EXPECT_TRUE(view->section(1)->isVisible());
    click(window(), view->navEntry(0));
    EXPECT_TRUE(view->section(0)->isVisible());
    // The same list object is read as before the switch, so the page must have been kept and not
    // built again.
    EXPECT_EQ(todayList->property("contentY").toReal(), todayScrolled);
    click(window(), view->navEntry(2));
    EXPECT_EQ(reportsList->property("contentY").toReal(), reportsScrolled);
    // The chosen section is also written to the shared provider, not held by the view alone.
    EXPECT_EQ(world->container->read(technicianShellTabIndexProvider), 2);
}

TEST_F(TechnicianHomeQuickTest, ACardOpensTheInterventionAndBackReturnsToTheSameSection)
{
    // Today's list shows the report's intervention too, after this one.
    const qint64 today = world->scheduled(QStringLiteral("Pizzeria Da Mario"), at(2026, 3, 18, 7, 0));
    const qint64 report = world->completed(QStringLiteral("Hotel Miramare"), at(2026, 3, 18, 9, 0),
                                           ReportApprovalStatus::approved);
    ASSERT_NO_FATAL_FAILURE(show());
    const struct {
        int section;
        qint64 id;
    } cases[] = {{0, today}, {2, report}};
    // Section 0 must open the 7:00 job and section 2 the completed one, so the first card of each
    // list leads to a different id.
    for (const auto &c : cases) {
        click(window(), view->navEntry(c.section));
        QQuickItem *card = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return (card = view->in(c.section, QStringLiteral("interventionCard0"))) && card->isVisible();
        }));
        // A short pause between two taps, as a person leaves.
        QTest::qWait(50);
        click(window(), card);
        ASSERT_TRUE(waitForInterventionPage(c.id)) << c.section;
        ASSERT_NO_FATAL_FAILURE(goBack());
        EXPECT_EQ(view->home->selectedIndex(), c.section);
        EXPECT_TRUE(view->section(c.section)->isVisible());
        EXPECT_TRUE(view->in(c.section, QStringLiteral("interventionCard0"))->isVisible());
    }
}

TEST_F(TechnicianHomeQuickTest, PreviousNextAndTodayMoveTheMonth)
{
    world.reset();
    // Puts today in January so that one step back crosses the year. It has to happen before
    // show(), since the view is built on the world.
    world.emplace(QDate(2026, 1, 20));
    ASSERT_NO_FATAL_FAILURE(show());
    click(window(), view->navEntry(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->section(1) && view->section(1)->isVisible(); }));
    EXPECT_EQ(monthTitle(), QStringLiteral("Gennaio 2026"));
    // The first cell is the Monday on or before the first of the month. 1 November 2025 is a
    // Saturday, so its grid starts on 27 October, while 1 December is a Monday and starts its own.
    // The last step comes back from February to the month of today, 20 January.
    const struct {
        const char *button;
        QString title;
        QString firstCell;
    } steps[] = {
        {"calendarPrevious", "Dicembre 2025", "2025-12-01"},
        {"calendarPrevious", "Novembre 2025", "2025-10-27"},
        {"calendarNext", "Dicembre 2025", "2025-12-01"},
        {"calendarNext", "Gennaio 2026", "2025-12-29"},
        {"calendarNext", "Febbraio 2026", "2026-01-26"},
        {"calendarToday", "Gennaio 2026", "2025-12-29"},
    };
    for (const auto &step : steps) {
        click(window(), view->in(1, QString::fromLatin1(step.button)));
        // The title must change with the click itself, while the day cells may follow a little
        // later and are waited for.
        EXPECT_EQ(monthTitle(), step.title) << step.button;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return findItem(view->section(1), QStringLiteral("dayCell:") + step.firstCell) != nullptr;
        })) << step.firstCell.toStdString();
    }
}

TEST_F(TechnicianHomeQuickTest, ADayTapOpensItsSheetAndARowOpensTheIntervention)
{
    world->scheduled(QStringLiteral("Rossi Srl"), at(2026, 3, 18, 8, 0));
    // Scheduled after the 8:00 job, so it is the second row of the day's sheet, daySheetRow1.
    const qint64 second = world->scheduled(QStringLiteral("Bianchi Spa"), at(2026, 3, 18, 9, 30),
                                           ReportApprovalStatus::pendingApproval);
    ASSERT_NO_FATAL_FAILURE(show());
    click(window(), view->navEntry(1));
    QQuickItem *cell = nullptr;
    // Waits for a chip inside the cell and not just for the cell, because the chip is clicked
    // further down.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        cell = findItem(view->section(1), QStringLiteral("dayCell:2026-03-18"));
        return cell && cell->isVisible() && findItem(cell, QStringLiteral("eventChipText"));
    }));

    // A day without interventions: the sheet says so.
    click(window(), findItem(view->section(1), QStringLiteral("dayCell:2026-03-19")));
    QObject *sheet = view->daySheet();
    ASSERT_TRUE(QTest::qWaitFor([&] { return TechnicianHomeView::isOpen(sheet); }));
    EXPECT_TRUE(findItem(TechnicianHomeView::popupItem(sheet), QStringLiteral("daySheetEmpty"))->isVisible());
    // The sheet is a QML object without a C++ type here, so it is closed by method name. It must
    // be gone before the next click, which it could otherwise catch.
    QMetaObject::invokeMethod(sheet, "close");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));

    // Tapping a chip is tapping its day.
    click(window(), findItem(cell, QStringLiteral("eventChipText")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return TechnicianHomeView::isOpen(sheet); }));
    QQuickItem *row = findItem(TechnicianHomeView::popupItem(sheet), QStringLiteral("daySheetRow1"));
    ASSERT_TRUE(row);
    EXPECT_EQ(findItem(row, QStringLiteral("daySheetClient"))->property("text").toString(),
              QStringLiteral("Bianchi Spa"));
    click(window(), row);
    ASSERT_TRUE(waitForInterventionPage(second));
    // The row must also close the sheet, or it would still be open when the user comes back to the
    // calendar.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));
    ASSERT_NO_FATAL_FAILURE(goBack());
    EXPECT_EQ(view->home->selectedIndex(), 1);
}

TEST_F(TechnicianHomeQuickTest, TheWizardCoversTheHomeUntilItsDoneCardCloses)
{
    // A phone that holds no permission, in a fresh run.
    FakePermissionService permissions;
    FakePreferences preferences;
    // The note that the wizard was handled lasts for the whole run, so an earlier test could
    // otherwise keep the wizard from appearing.
    TechnicianHomeViewModel::resetPermissionsWizardHandledForTests();
    int tours = 0;
    ASSERT_NO_FATAL_FAILURE(show());
    QObject::connect(view->home.get(), &TechnicianHomeViewModel::tourMayStart, [&] { ++tours; });
    QQuickItem *wizard = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (wizard = findItem(window(), QStringLiteral("permissionsWizard"))); }, 5000));
    // The wizard fills the window, so the home's bar is covered too.
    EXPECT_EQ(wizard->size(), window()->contentItem()->size());
    // The tour must not start while the wizard is still in front of the home.
    EXPECT_EQ(tours, 0);

    // Three skips lead to the last card, whose action button closes the wizard. The button is
    // looked up again each time, as the card may have changed.
    for (int k = 0; k < 3; ++k) {
        click(window(), item(window(), QStringLiteral("wizardSkip")));
    }
    click(window(), item(window(), QStringLiteral("wizardAction")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !findItem(window(), QStringLiteral("permissionsWizard")); }, 5000));
    // Closing the wizard releases the tour exactly once, and the home then lets go of the wizard's
    // view model.
    EXPECT_EQ(tours, 1);
    EXPECT_EQ(view->home->permissionsWizard(), nullptr);
}

} // namespace
