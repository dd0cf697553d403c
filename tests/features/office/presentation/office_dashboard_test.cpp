// The office dashboard in C++: the critical-stock query over a local database
// (threshold edges, order, another company's article of the same code, and
// re-emission on a stock or a threshold change), and the dashboard's figures:
// only open tickets count, an empty critical list is "stock OK" in teal, a
// list that failed shows "—" and never "stock OK", and a card switches the
// shell to its section.
#include "office_screen_world.h"

#include "core/database/sync_id.h"
#include "core/router/shell_navigation.h"
#include "core/theme/app_colors.h"
#include "features/office/presentation/providers/critical_stock_provider.h"
#include "features/office/presentation/screens/office_dashboard_view_model.h"
#include "features/office/presentation/screens/office_sections.h"
#include "l10n/generated/app_localizations.h"

#include "support/await_task.h"
#include "support/fake_clock.h"

#include <QColor>

namespace {

// The codes and quantities of the critical list, once it has a value.
QList<QPair<QString, double>> criticalOf(OfficeScreenWorld &world)
{
    // The converter wraps the typed rows in a QVariant and the loop below unwraps them with
    // exactly the same type. QVariant::value gives a default, empty list when the types do not
    // match, and that would look just like "nothing is critical".
    ProviderProperty list(*world.container, criticalStockItemsProvider, nullptr,
                          [](const QList<WarehouseStockItem> &rows) { return QVariant::fromValue(rows); });
    // An error ends the wait as well, so a failed query does not use up the five seconds. EXPECT
    // is used because gtest's ASSERT macros return without a value and so do not compile in a
    // function that returns a list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.hasValue() || list.hasError(); }, 5000));
    QList<QPair<QString, double>> result;
    for (const WarehouseStockItem &item : list.value().value<QList<WarehouseStockItem>>()) {
        // The rows keep the order in which the provider gives them, so comparing the result also
        // checks the sorting.
        result.append({item.articleCode, item.quantityOnHand});
    }
    return result;
}

// Each case fills a database and names the exact rows expected, in order. The last argument of
// addStock is the article's threshold; with std::nullopt the stock row has no article of its own
// company and so no threshold to fall below.
TEST(CriticalStockTest, StrictlyBelowTheCompanysOwnThresholdEmptiestFirst)
{
    using Rows = QList<QPair<QString, double>>;
    const struct {
        const char *name;
        std::function<void(OfficeScreenWorld &)> fill;
        Rows expected;
    } cases[] = {
        {"equal to the threshold is not critical",
         [](OfficeScreenWorld &w) { w.addStock(QStringLiteral("A"), QStringLiteral("A"), 10, 10); }, Rows{}},
        {"0.5 below is critical",
         [](OfficeScreenWorld &w) { w.addStock(QStringLiteral("A"), QStringLiteral("A"), 9.5, 10); },
         Rows{{QStringLiteral("A"), 9.5}}},
        {"the emptiest first",
         [](OfficeScreenWorld &w) {
             // Stored as 12, 0, 3.5 and expected as 0, 3.5, 12: neither the order of insertion nor
             // the order of the codes (A, B, C) would pass.
             w.addStock(QStringLiteral("A"), QStringLiteral("A"), 12, 20);
             w.addStock(QStringLiteral("B"), QStringLiteral("B"), 0, 20);
             w.addStock(QStringLiteral("C"), QStringLiteral("C"), 3.5, 20);
         },
         Rows{{QStringLiteral("B"), 0}, {QStringLiteral("C"), 3.5}, {QStringLiteral("A"), 12}}},
        {"a stock row without an article is never critical",
         [](OfficeScreenWorld &w) { w.addStock(QStringLiteral("A"), QStringLiteral("A"), 0, std::nullopt); },
         Rows{}},
        {"another company's article of the same code neither joins nor doubles",
         [](OfficeScreenWorld &w) {
             // A is critical through its own threshold, 5 < 10. DEMO's article with the same code
             // and the threshold 500 would match as well if the join looked at the code alone, and
             // A would then be listed twice.
             w.addStock(QStringLiteral("A"), QStringLiteral("A"), 5, 10);
             ArticleCatalogItem other;
             other.id = SyncId::next();
             other.companyCode = QStringLiteral("DEMO");
             other.code = QStringLiteral("A");
             other.name = QStringLiteral("Demo");
             other.unit = QStringLiteral("kg");
             other.criticalStockThreshold = 500;
             awaitTask(w.database()->insert(other));
             // B has stock but no article in its own company. Borrowing DEMO's threshold would
             // make it critical (5 < 500), so its absence from the expected rows shows that the
             // join respects the company.
             w.addStock(QStringLiteral("B"), QStringLiteral("B"), 5, std::nullopt);
             // The object still carries the id of the row inserted above, so the second article
             // needs a fresh one.
             other.id = SyncId::next();
             other.code = QStringLiteral("B");
             awaitTask(w.database()->insert(other));
         },
         Rows{{QStringLiteral("A"), 5}}},
    };
    for (const auto &c : cases) {
        // A new world for each case keeps the rows of one case out of the next; several of them
        // use the code A.
        OfficeScreenWorld world;
        c.fill(world);
        EXPECT_EQ(criticalOf(world), c.expected) << c.name;
    }
}

// One subscription stays open through the whole test, so each new size has to come from a
// re-emission and not from a new read. The steps are 10 against 10 (none), 4 against 10 (one),
// then 4 against 4 (none again, because the comparison is strict).
TEST(CriticalStockTest, AStockChangeAndAThresholdChangeEachReEmit)
{
    OfficeScreenWorld world;
    world.addStock(QStringLiteral("A"), QStringLiteral("A"), 10, 10);
    ProviderProperty list(*world.container, criticalStockItemsProvider, nullptr,
                          [](const QList<WarehouseStockItem> &rows) { return QVariant::fromValue(rows); });
    // Reads the current value at every call, which lets the waits below poll it.
    const auto size = [&] { return list.value().value<QList<WarehouseStockItem>>().size(); };
    // The first value must have arrived before the size is checked; otherwise a list that has not
    // loaded could pass for an empty one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.hasValue(); }, 5000));
    EXPECT_EQ(size(), 0);

    const WarehouseStockItemsTable s;
    WarehouseStockItemsCompanion stock;
    stock.quantityOnHand = 4.0;
    // The code alone is enough as a condition here, since this world holds a single stock row.
    awaitTask(world.database()->update(stock, s.articleCode.equals(QStringLiteral("A"))));
    // The update is finished at this point but the new list arrives through the event loop, which
    // qWaitFor keeps running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return size() == 1; }, 5000)) << "after the stock change";

    const ArticleCatalogItemsTable a;
    ArticleCatalogItemsCompanion article;
    article.criticalStockThreshold = 4.0;
    awaitTask(world.database()->update(article, a.code.equals(QStringLiteral("A"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return size() == 0; }, 5000)) << "after the threshold change";
}

// Finds a card by its key, so the tests do not depend on the order of the cards. An unknown key
// marks the test as failed and returns an empty map; lookups in that map give invalid values
// instead of stopping the run.
QVariantMap cardOf(const OfficeDashboardViewModel &model, const QString &key)
{
    for (const QVariant &card : model.cards()) {
        if (card.toMap()[QStringLiteral("key")] == key) {
            return card.toMap();
        }
    }
    ADD_FAILURE() << key.toStdString();
    return {};
}

TEST(OfficeDashboardTest, FiguresCountOnlyOpenTicketsAndTheStockCardSaysOkInTeal)
{
    OfficeScreenWorld world;
    // One ticket in each status: only the open one may count, so the figure is 1 and not 2 or 3.
    const qint64 client = world.addClient(QStringLiteral("Rossi Srl"));
    world.addTicket(client, TicketStatus::open);
    world.addTicket(client, TicketStatus::inProgress);
    world.addTicket(client, TicketStatus::closed);
    world.addIntervention(QStringLiteral("Bar Sport"), QDateTime::currentDateTime(),
                          ReportApprovalStatus::pendingApproval);
    OfficeDashboardViewModel model(*world.container, world.localizer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loading(); }, 5000));
    const AppLocalizations &texts = world.localizer.catalogue();

    EXPECT_EQ(cardOf(model, QStringLiteral("openTickets"))[QStringLiteral("value")], QStringLiteral("1"));
    EXPECT_EQ(cardOf(model, QStringLiteral("pending"))[QStringLiteral("value")], QStringLiteral("1"));
    EXPECT_EQ(cardOf(model, QStringLiteral("approvedToday"))[QStringLiteral("value")], QStringLiteral("0"));
    // This map is a copy taken now. After the stock changes further down, the card has to be
    // fetched again to see its new caption.
    const QVariantMap stock = cardOf(model, QStringLiteral("criticalStock"));
    EXPECT_EQ(stock[QStringLiteral("value")], QStringLiteral("0"));
    EXPECT_EQ(stock[QStringLiteral("caption")], texts.dashboardStockOk());
    // fromRgba keeps the alpha channel of the constant, whereas the QColor constructor that takes
    // a QRgb ignores it.
    EXPECT_EQ(stock[QStringLiteral("accent")].value<QColor>(), QColor::fromRgba(AppColors::teal));
    EXPECT_TRUE(model.criticalItems().isEmpty());
    EXPECT_FALSE(model.todayText().isEmpty());

    // 9.5 lies below 10, so the model that is already running must pick up the article by itself.
    // The quantity is then shown with a decimal comma and the unit.
    world.addStock(QStringLiteral("ESCA-01"), QStringLiteral("ESCA-01"), 9.5, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.criticalItems().size() == 1; }, 5000));
    EXPECT_EQ(model.criticalItems()[0].toMap()[QStringLiteral("quantityText")], QStringLiteral("9,5 kg"));
    EXPECT_EQ(cardOf(model, QStringLiteral("criticalStock"))[QStringLiteral("caption")],
              texts.dashboardStockLow());
}

TEST(OfficeDashboardTest, AFailedListShowsADashAndNeverStockOk)
{
    OfficeScreenWorld world;
    // Without their tables the stock and ticket queries fail.
    awaitTask(world.database()->customStatement(QStringLiteral("DROP TABLE warehouse_stock_items")));
    // Both tables go before the model is made, so its very first queries already fail and no
    // earlier value can be shown.
    awaitTask(world.database()->customStatement(QStringLiteral("DROP TABLE tickets")));
    OfficeDashboardViewModel model(*world.container, world.localizer);
    // A failure has to end the loading state too, or the dashboard would wait for ever.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loading(); }, 5000));

    EXPECT_EQ(cardOf(model, QStringLiteral("openTickets"))[QStringLiteral("value")],
              QStringLiteral("\u2014"));
    const QVariantMap stock = cardOf(model, QStringLiteral("criticalStock"));
    EXPECT_EQ(stock[QStringLiteral("value")], QStringLiteral("\u2014"));
    EXPECT_NE(stock[QStringLiteral("caption")], world.localizer.catalogue().dashboardStockOk());
    EXPECT_NE(stock[QStringLiteral("accent")].value<QColor>(), QColor::fromRgba(AppColors::teal));
    // This figure does not need the dropped tables: a real zero stays "0" while the failed figures
    // beside it show the dash.
    EXPECT_EQ(cardOf(model, QStringLiteral("pending"))[QStringLiteral("value")], QStringLiteral("0"));
}

TEST(OfficeDashboardTest, EachCardLeadsToItsSectionAndAnUnshownOneChangesNothing)
{
    OfficeScreenWorld world;
    OfficeDashboardViewModel model(*world.container, world.localizer);
    for (const QVariant &entry : model.cards()) {
        const QVariantMap card = entry.toMap();
        const auto target = static_cast<OfficeScreenId>(card[QStringLiteral("target")].toInt());
        // Back to the first section before each card, so that the section opened by the previous
        // card cannot satisfy the check.
        world.container->notifier(officeShellTabIndexProvider).setState(0);
        model.goToTab(card[QStringLiteral("target")].toInt());
        // A section that the shell does not show has no index; value_or(0) then expects the shell
        // to stay at the 0 set above.
        EXPECT_EQ(world.container->read(officeShellTabIndexProvider), officeScreenIndexOf(target).value_or(0))
            << card[QStringLiteral("key")].toString().toStdString();
    }
    // Starting from 2 makes an ignored call differ from one that falls back to the first section.
    world.container->notifier(officeShellTabIndexProvider).setState(2);
    // A value that is no section of the shell.
    model.goToTab(-1);
    EXPECT_EQ(world.container->read(officeShellTabIndexProvider), 2);
    EXPECT_EQ(model.cardsAnchor(), QStringLiteral("office.el.dashboard_cards"));
}

TEST(OfficeDashboardTest, TheDateMovesOnAtLocalMidnight)
{
    // Starts 30 seconds before midnight and comes before the model, so the first date text already
    // uses this time. The two steps of 20 seconds lead to 23:59:50, still the 18th, and to
    // 00:00:10 on the 19th.
    FakeClock clock(QDateTime(QDate(2026, 3, 18), QTime(23, 59, 30)));
    OfficeScreenWorld world;
    OfficeDashboardViewModel model(*world.container, world.localizer);
    const QString before = model.todayText();
    EXPECT_TRUE(before.contains(QStringLiteral("18"))) << before.toStdString();
    clock.advanceMs(20 * 1000);
    EXPECT_EQ(model.todayText(), before);
    clock.advanceMs(20 * 1000);
    EXPECT_TRUE(model.todayText().contains(QStringLiteral("19"))) << model.todayText().toStdString();
}

} // namespace
