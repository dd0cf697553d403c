// The office dashboard in the office shell under a virtual X server with the
// Material style: rendered in every language (pictures of German and Italian
// written to <build>/renders/) at 1,440 px (four cards in a row beside the
// sidebar), 800 px (two by two) and 600 px (one column), with and without
// critical articles; and driven with the mouse: each card switches the shell
// to its section, and with no critical article the fourth card shows 0 and
// "stock OK" in teal while a ticket in progress is not counted.
#include "office_screens_window.h"

#include "core/theme/app_colors.h"
#include "features/office/presentation/screens/office_dashboard_view_model.h"
#include "l10n/generated/app_localizations.h"

#include "support/fake_clock.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QQuickStyle>

#include <gtest/gtest.h>

using namespace render_support;

namespace {

// The variable is there so that the call runs during start-up, before the first test.
const auto *const themeEnvironment = addThemeEnvironment();

const QStringList kLanguages{"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"};

// Runs each test once per language. The world holds the data and the view the window over it; both
// are optional because the world needs the test parameter and the view is rebuilt for every size
// while the data stays.
class OfficeDashboardUiTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        world.emplace(GetParam());
        // Two open tickets and one in progress: a card that counted them all would show 3 instead
        // of 2.
        const qint64 client = world->addClient(QStringLiteral("Rossi Srl"));
        world->addTicket(client, TicketStatus::open);
        world->addTicket(client, TicketStatus::open);
        world->addTicket(client, TicketStatus::inProgress);
        world->addIntervention(QStringLiteral("Bianchi Spa"), clock.now(), ReportApprovalStatus::pendingApproval);
    }
    void TearDown() override
    {
        // The view was built on the world and must go first. The errors are read between the two
        // resets, so those raised while the window closes are still caught.
        view.reset();
        if (world) {
            EXPECT_TRUE(world->uncaughtErrors.isEmpty())
                << world->uncaughtErrors.join(QLatin1Char('\n')).toStdString();
        }
        world.reset();
    }
    // Opens the dashboard in a new window of the given size and returns once it is exposed, its
    // body is visible and the layout has settled. A failed ASSERT leaves only this helper, which
    // is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void show(QSize size)
    {
        view.reset();
        view.emplace(*world, size, OfficeScreenId::dashboard);
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Looked up again at each poll, because the body may not exist yet when the window
                // appears.
                QQuickItem *body = findItem(view->window, QStringLiteral("dashboardBody"));
                return body && body->isVisible();
            },
            5000));
        ASSERT_TRUE(waitUntilSettled(view->window));
    }
    QQuickItem *card(const char *key) const
    {
        return item(view->window, QStringLiteral("dashboardCard:") + QLatin1String(key));
    }
    // Every language has its text layout checked, but pictures are saved for German and Italian
    // only.
    void look(const QString &name)
    {
        ASSERT_TRUE(waitUntilSettled(view->window));
        if (GetParam() == QStringLiteral("de") || GetParam() == QStringLiteral("it")) {
            saveRender(view->window, name + QLatin1Char('_') + GetParam());
        }
        const QStringList problems = textLayoutProblems(view->window->contentItem());
        EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << " " << GetParam().toStdString() << ":\n"
                                        << problems.join(QLatin1Char('\n')).toStdString();
    }
    // The cards' rows: the distinct top edges of the four cards.
    int rowsOfCards() const
    {
        // Rounding keeps tiny differences between the cards of one row from counting as separate
        // rows. Scene coordinates make the edges comparable whatever items the cards sit in; two
        // by two gives two distinct tops, so the result is 2.
        QSet<int> tops;
        for (const char *key : {"openTickets", "pending", "approvedToday", "criticalStock"}) {
            tops.insert(qRound(card(key)->mapToScene(QPointF(0, 0)).y()));
        }
        return int(tops.size());
    }

    // Declared before the world, so it is set up first and destroyed last. The fixed morning hour
    // keeps the intervention of SetUp on the day shown, whenever the test runs.
    FakeClock clock{QDateTime(QDate(2026, 3, 18), QTime(10, 0))};
    std::optional<OfficeScreenWorld> world;
    std::optional<OfficeScreensView> view;
};

TEST_P(OfficeDashboardUiTest, RendersFourTwoOrOneCardsToARowWithAndWithoutCriticalArticles)
{
    // With four cards, four to a row make 1 row, two make 2 and one makes 4.
    const struct {
        const char *name;
        QSize size;
        int rows;
    } sizes[] = {
        {"1440", QSize(1440, 900), 1},
        {"800", QSize(800, 1000), 2},
        {"600", QSize(600, 1400), 4},
    };
    for (const auto &s : sizes) {
        ASSERT_NO_FATAL_FAILURE(show(s.size));
        EXPECT_EQ(rowsOfCards(), s.rows) << s.name;
        EXPECT_FALSE(item(view->window, QStringLiteral("dashboardCriticalList"))->isVisible());
        look(QStringLiteral("office_dashboard_ok_") + QLatin1String(s.name));
    }
    // Each quantity is below its threshold (0 < 50, 3.5 < 10, 12 < 20). They are added only now
    // because the first round needs a dashboard without critical articles.
    world->addStock(QStringLiteral("ESC-RAT-01"), QStringLiteral("Esca rodenticida in pasta"), 0, 50);
    world->addStock(QStringLiteral("INS-GEL-02"), QStringLiteral("Gel insetticida per blatte"), 3.5, 10);
    world->addStock(QStringLiteral("LRV-BTI-03"), QStringLiteral("Larvicida biologico"), 12, 20);
    for (const auto &s : sizes) {
        ASSERT_NO_FATAL_FAILURE(show(s.size));
        // The body can be visible before the stock rows arrive; without this wait the picture
        // could miss the list.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return item(view->window, QStringLiteral("dashboardCriticalList"))->isVisible(); }, 5000));
        look(QStringLiteral("office_dashboard_critical_") + QLatin1String(s.name));
    }
}

TEST_P(OfficeDashboardUiTest, EachCardSwitchesTheShellToItsSection)
{
    // The mouse run does not depend on the language, so one pass is enough.
    if (GetParam() != QStringLiteral("it")) {
        GTEST_SKIP() << "driven once, in Italian";
    }
    ASSERT_NO_FATAL_FAILURE(show(QSize(1440, 900)));
    const AppLocalizations &texts = world->localizer.catalogue();
    // Searches inside the given card, since every card uses the same object name for its value.
    const auto valueOf = [&](const char *key) {
        return findItem(card(key), QStringLiteral("dashboardCardValue"))->property("text").toString();
    };
    EXPECT_EQ(valueOf("openTickets"), QStringLiteral("2")) << "the ticket in progress is not counted";
    EXPECT_EQ(valueOf("criticalStock"), QStringLiteral("0"));
    EXPECT_EQ(findItem(card("criticalStock"), QStringLiteral("dashboardCardCaption"))->property("text").toString(),
              texts.dashboardStockOk());
    EXPECT_EQ(card("criticalStock")->property("card").toMap()[QStringLiteral("accent")].value<QColor>(),
              QColor::fromRgba(AppColors::teal));

    const struct {
        const char *key;
        OfficeScreenId section;
    } cards[] = {
        {"openTickets", OfficeScreenId::ticket},
        {"pending", OfficeScreenId::approvazioni},
        {"approvedToday", OfficeScreenId::rapportiIntervento},
        {"criticalStock", OfficeScreenId::articoli},
    };
    for (const auto &c : cards) {
        SCOPED_TRACE(c.key);
        const std::optional<int> index = officeScreenIndexOf(c.section);
        if (!index) {
            continue; // a section this build does not show: the tap changes nothing
        }
        // The click of the previous round has left the dashboard; index 0 brings it back, and its
        // cards can be clicked only once it is visible and at rest.
        world->container->notifier(officeShellTabIndexProvider).setState(0);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QQuickItem *body = findItem(view->window, QStringLiteral("dashboardBody"));
                return body && body->isVisible();
            },
            5000));
        ASSERT_TRUE(waitUntilSettled(view->window));
        click(view->window, card(c.key));
        // The index must have changed as soon as the click is handled, while the section host may
        // follow a little later and is therefore waited for.
        EXPECT_EQ(world->container->read(officeShellTabIndexProvider), *index);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QQuickItem *host = findItem(view->window, QStringLiteral("officeSection"));
                return host && host->property("index").toInt() == *index;
            },
            5000));
    }
}

// The language code becomes the end of the test name. gtest accepts only letters, digits and
// underscores there, so a code with a hyphen would need converting first.
INSTANTIATE_TEST_SUITE_P(Languages, OfficeDashboardUiTest, ::testing::ValuesIn(kLanguages),
                         [](const auto &info) { return info.param.toStdString(); });

} // namespace
