// WarehouseMovementRepositoryImpl: the stock change and the movement of a
// manual load or discharge, movements without a stock row, movements made at
// the same time, and quantities that are refused.
#include "features/office/data/repositories/warehouse_movement_repository_impl.h"
#include "office_repository_fixture.h"

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace office_testing;

namespace {

using Direction = WarehouseMovementDirection;

class WarehouseMovementTest : public OfficeRepositoryTest {
protected:
    // Inserts straight into the database and not through a repository, so the stock row itself
    // queues no push. The name is derived from the code: "E1" becomes "E1 name".
    qint64 addStock(const QString &code, double quantity)
    {
        WarehouseStockItemsCompanion::InsertOptions options;
        options.companyCode = kCompany;
        options.quantityOnHand = quantity;
        return awaitTask(database->insert(WarehouseStockItemsCompanion::insert(
            code, code + QStringLiteral(" name"), QStringLiteral("kg"), options)));
    }
    // The row must exist, since the optional is dereferenced without a check.
    double quantityOf(qint64 stockId) { return row<WarehouseStockItemsTable>(stockId)->quantityOnHand; }

    std::shared_ptr<WarehouseMovementRepositoryImpl> movements =
        std::make_shared<WarehouseMovementRepositoryImpl>(database, cloud);
};

// A QCoro task starts running when it is called, so both movements are already under way before
// the first is awaited here. Awaiting them in turn only collects their results. The tasks are
// taken by value, so the coroutine owns them until both have ended.
QCoro::Task<void> bothAtOnce(QCoro::Task<void> first, QCoro::Task<void> second)
{
    co_await std::move(first);
    co_await std::move(second);
}

} // namespace

TEST_F(WarehouseMovementTest, AMovementChangesTheStockAndRecordsTheSignedQuantity)
{
    // A discharge is recorded with a minus sign: 12 less 5 leaves 7 and records -5. The third case
    // shows that the stock is not a limit: 2 less 5 leaves -3. The fractions used are exact in
    // binary, so the doubles can be compared with EXPECT_EQ.
    const struct {
        const char *name;
        double stock;
        Direction direction;
        double quantity;
        double stockAfter;
        double recorded;
        const char *reason;
    } cases[] = {
        {"discharge", 12, Direction::discharge, 5, 7, -5, "Scarico: consegna furgone"},
        {"load", 1, Direction::load, 2.5, 3.5, 2.5, "Carico: consegna furgone"},
        {"discharge beyond the stock", 2, Direction::discharge, 5, -3, -5, "Scarico: consegna furgone"},
    };
    for (const auto &c : cases) {
        const QString code = QString::fromLatin1(c.name);
        // Each case uses its name as the article code, so it has a stock row of its own and the
        // quantities do not add up across cases.
        const qint64 stockId = addStock(code, c.stock);
        awaitTask(movements->recordManualMovement(code, kCompany, c.direction,
                                                  QStringLiteral("consegna furgone"), c.quantity));
        EXPECT_EQ(quantityOf(stockId), c.stockAfter) << c.name;
        // The movements of the earlier cases stay in the table, so the one just recorded is the
        // last.
        const WarehouseMovement movement = rows<WarehouseMovementsTable>().last();
        EXPECT_EQ(movement.articleCode, code);
        EXPECT_EQ(movement.companyCode, kCompany);
        // A manual movement belongs to no intervention.
        EXPECT_EQ(movement.interventionId, std::nullopt);
        EXPECT_EQ(movement.quantity, c.recorded) << c.name;
        EXPECT_EQ(movement.reason, QString::fromUtf8(c.reason)) << c.name;
        EXPECT_TRUE(queuedPush(QStringLiteral("warehouse_movements"), movement.id)) << c.name;
        // The stock push carries the resulting total and not the difference: 7 for the first case,
        // not -5.
        EXPECT_TRUE(queuedPush(QStringLiteral("warehouse_stock_items"), stockId,
                               [&](const QJsonObject &payload) {
                                   return payload.value("quantity_on_hand").toDouble() == c.stockAfter;
                               }))
            << c.name;
    }
}

TEST_F(WarehouseMovementTest, WithoutAStockRowOnlyTheMovementIsRecorded)
{
    awaitTask(movements->recordManualMovement(QStringLiteral("NOSTOCK"), kCompany, Direction::load,
                                              QStringLiteral("campione"), 4));
    EXPECT_TRUE(rows<WarehouseStockItemsTable>().isEmpty());
    // An ASSERT, because first() on the next line needs a row.
    ASSERT_EQ(rows<WarehouseMovementsTable>().size(), 1);
    EXPECT_EQ(rows<WarehouseMovementsTable>().first().quantity, 4);

    // Another company's stock of the same code is not touched.
    WarehouseStockItemsCompanion::InsertOptions other;
    other.companyCode = QStringLiteral("OTHER");
    other.quantityOnHand = 10;
    const qint64 otherStock = awaitTask(database->insert(WarehouseStockItemsCompanion::insert(
        QStringLiteral("NOSTOCK"), QStringLiteral("x"), QStringLiteral("kg"), other)));
    // The code matches the other company's row and only the company differs. A lookup by code
    // alone would turn its 10 into 9.
    awaitTask(movements->recordManualMovement(QStringLiteral("NOSTOCK"), kCompany, Direction::discharge,
                                              QStringLiteral("campione"), 1));
    EXPECT_EQ(quantityOf(otherStock), 10);
}

TEST_F(WarehouseMovementTest, MovementsMadeAtTheSameTimeBothCount)
{
    const qint64 stockId = addStock(QStringLiteral("E1"), 12);
    awaitTask(bothAtOnce(movements->recordManualMovement(QStringLiteral("E1"), kCompany, Direction::discharge,
                                                         QStringLiteral("a"), 5),
                         movements->recordManualMovement(QStringLiteral("E1"), kCompany, Direction::discharge,
                                                         QStringLiteral("b"), 3)));
    // 12 less 5 less 3. If both had read 12 before either wrote, one discharge would be lost and 7
    // or 9 would remain.
    EXPECT_EQ(quantityOf(stockId), 4);
    EXPECT_EQ(rows<WarehouseMovementsTable>().size(), 2);
}

TEST_F(WarehouseMovementTest, AQuantityThatIsNotAboveZeroIsRefusedWithNothingWritten)
{
    const qint64 stockId = addStock(QStringLiteral("E1"), 12);
    // NaN and infinity need their own cases: NaN is false in every ordering comparison, so a test
    // for "zero or less" would let it pass, and positive infinity is above zero.
    const double refused[] = {0, -2, std::nan(""), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (const double quantity : refused) {
        // Both directions are tried, since a load of -2 would otherwise act as a discharge.
        for (const Direction direction : {Direction::load, Direction::discharge}) {
            EXPECT_THROW(awaitTask(movements->recordManualMovement(QStringLiteral("E1"), kCompany, direction,
                                                                   QStringLiteral("x"), quantity)),
                         std::invalid_argument)
                << quantity;
        }
    }
    EXPECT_EQ(quantityOf(stockId), 12);
    EXPECT_TRUE(rows<WarehouseMovementsTable>().isEmpty());
    // addStock queues nothing, so an empty queue here means that none of the refused calls left a
    // push behind.
    EXPECT_TRUE(rows<PendingPushesTable>().isEmpty());
}
