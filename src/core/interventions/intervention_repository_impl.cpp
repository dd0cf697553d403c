// The reads of the intervention repository, the steps its writes share (the
// company of an intervention, article resolution, stock discharge and its
// reversal) and the pushes of the stock rows.
#include "core/interventions/intervention_repository_impl.h"

#include "core/cloud/cloud_write_steps.h"
#include "core/database/warehouse_stock_quantity.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/utils/local_day_stream.h"

namespace {

// The company's interventions assigned to the technician.
SqlExpr assignedTo(const InterventionsTable &t, const QString &companyCode, const QString &technicianName)
{
    // The company condition is needed because the technician is matched by name, and the same name
    // may occur in two companies.
    return t.companyCode.equals(companyCode) && t.assignedTechnician.equals(technicianName);
}

Stream<QList<Intervention>> scheduledBetween(AppDatabase &database, const QString &companyCode,
                                             const QString &technicianName, const QDateTime &from,
                                             const QDateTime &to)
{
    // The upper bound is exclusive so that adjoining ranges don't overlap: with a day's end equal
    // to the next day's start, a visit at exactly 00:00 is listed in the new day and not in both.
    const InterventionsTable t;
    auto query = database.select(t);
    query
        .where(assignedTo(t, companyCode, technicianName) && t.scheduledAt.isBiggerOrEqual(from) &&
               t.scheduledAt.isSmallerThan(to))
        .orderBy({t.scheduledAt.asc()});
    return query.watch();
}

} // namespace

InterventionRepositoryImpl::InterventionRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                       std::shared_ptr<CloudSyncService> cloud,
                                                       std::shared_ptr<SupabaseStorageService> storage)
    : m_database(std::move(database)), m_cloud(std::move(cloud)), m_storage(std::move(storage))
{
}

// ---- reads

Stream<QList<Intervention>> InterventionRepositoryImpl::watchTodayForTechnician(QString companyCode,
                                                                                QString technicianName)
{
    // The lambda runs again for each new day with that day's bounds. It captures the database
    // pointer instead of this, so a stream still being listened to doesn't depend on the
    // repository staying alive.
    return LocalDayStream<QList<Intervention>>::create(
        [database = m_database, companyCode, technicianName](QDateTime start, QDateTime end) {
            return scheduledBetween(*database, companyCode, technicianName, start, end);
        });
}

Stream<QList<Intervention>>
InterventionRepositoryImpl::watchCompletedTodayForTechnician(QString companyCode, QString technicianName)
{
    return LocalDayStream<QList<Intervention>>::create(
        [database = m_database, companyCode, technicianName](QDateTime start, QDateTime end) {
            // An intervention without a completion time drops out by itself: in SQL a comparison
            // with NULL is not true, so no separate check of the state is needed.
            const InterventionsTable t;
            auto query = database->select(t);
            query
                .where(assignedTo(t, companyCode, technicianName) && t.completedAt.isBiggerOrEqual(start) &&
                       t.completedAt.isSmallerThan(end))
                .orderBy({t.completedAt.desc()});
            return query.watch();
        });
}

Stream<QList<Intervention>> InterventionRepositoryImpl::watchInRangeForTechnician(QString companyCode,
                                                                                  QString technicianName,
                                                                                  QDateTime from,
                                                                                  QDateTime to)
{
    // The bounds stay as the caller gave them; unlike the today watches, this range doesn't move
    // at midnight.
    return scheduledBetween(*m_database, companyCode, technicianName, from, to);
}

Stream<std::optional<Intervention>> InterventionRepositoryImpl::watchIntervention(qint64 id)
{
    const InterventionsTable t;
    auto query = m_database->select(t);
    query.where(t.id.equals(id));
    return query.watchSingleOrNull();
}

Stream<QList<InterventionActivity>> InterventionRepositoryImpl::watchActivities(qint64 interventionId)
{
    const InterventionActivitiesTable t;
    auto query = m_database->select(t);
    // Ordering by id keeps each row in its place when it is toggled or edited; without an order
    // SQL promises none.
    query.where(t.interventionId.equals(interventionId)).orderBy({t.id.asc()});
    return query.watch();
}

Stream<QList<InterventionCustomActivity>>
InterventionRepositoryImpl::watchCustomActivities(qint64 interventionId)
{
    const InterventionCustomActivitiesTable t;
    auto query = m_database->select(t);
    query.where(t.interventionId.equals(interventionId)).orderBy({t.id.asc()});
    return query.watch();
}

Stream<QList<InterventionStation>>
InterventionRepositoryImpl::watchStations(qint64 interventionId, TechnicianActivityType activityType)
{
    const InterventionStationsTable t;
    auto query = m_database->select(t);
    // Text order of the codes (SQLite's binary collation): "P10" before "P2".
    query.where(t.interventionId.equals(interventionId) && t.activityType.equals(activityType))
        .orderBy({t.stationCode.asc()});
    return query.watch();
}

Stream<QList<WarehouseMovement>> InterventionRepositoryImpl::watchMovements(qint64 interventionId)
{
    const WarehouseMovementsTable t;
    auto query = m_database->select(t);
    // Movements of the same second: the later one (higher id) first, as the
    // reversal takes them.
    query.where(t.interventionId.equals(interventionId)).orderBy({t.occurredAt.desc(), t.id.desc()});
    return query.watch();
}

// ---- shared steps

void InterventionRepositoryImpl::AfterCommit::run()
{
    // Steps run in the order they were added. For a new product on a done activity that is: the
    // activity row, the stock given back, the deletion of the old movement, the stock taken, the
    // new movement.
    for (const auto &step : m_steps) {
        step();
    }
    m_steps.clear();
}

void InterventionRepositoryImpl::startPush(QCoro::Task<bool> push)
{
    CloudSyncService::pushWithoutWaiting(std::move(push));
}

QCoro::Task<QString> InterventionRepositoryImpl::_companyCodeForIntervention(DatabaseOps &db,
                                                                             qint64 interventionId)
{
    const InterventionsTable t;
    // With no such intervention getSingle fails. Within a write that failure leaves the
    // transaction body, so nothing is stored and no push starts.
    const Intervention intervention = co_await db.select(t).where(t.id.equals(interventionId)).getSingle();
    co_return intervention.companyCode;
}

QCoro::Task<std::optional<ArticleCatalogItem>>
InterventionRepositoryImpl::_resolveArticleByCode(DatabaseOps &db, qint64 interventionId, QString code)
{
    // The company is taken from the intervention, so an equal code in another company's catalogue
    // can't be picked. An unknown code gives an empty result, on which the toggle and the swap
    // skip the discharge.
    const QString companyCode = co_await _companyCodeForIntervention(db, interventionId);
    const ArticleCatalogItemsTable t;
    co_return co_await db.select(t)
        .where(t.companyCode.equals(companyCode) && t.code.equals(code))
        .getSingleOrNull();
}

QCoro::Task<void> InterventionRepositoryImpl::_dischargeArticle(DatabaseOps &tx, AfterCommit &after,
                                                                QString articleCode, qint64 interventionId,
                                                                QString reason, double quantity)
{
    const QString companyCode = co_await _companyCodeForIntervention(tx, interventionId);
    // The stock change is negative while the movement below keeps the positive amount: a dose of
    // 2.5 changes the stock by -2.5 and is recorded as 2.5, which the reversal can add back as it
    // stands.
    const std::optional<qint64> stockId =
        co_await warehouse_stock::changeQuantity(tx, companyCode, articleCode, -quantity);
    if (stockId) {
        after.add([this, id = *stockId] { startPush(_pushWarehouseStockToCloud(id)); });
    }
    const qint64 movementId = co_await tx.insert(WarehouseMovementsCompanion::insert(
        companyCode, articleCode, quantity, reason, {.interventionId = interventionId}));
    // Capturing the bare this is enough here: writeThenPush holds the repository while the steps
    // run, and the push takes its own hold before its first suspension.
    after.add([this, movementId] { startPush(_pushWarehouseMovementToCloud(movementId)); });
}

QCoro::Task<void> InterventionRepositoryImpl::_reverseLastMovement(DatabaseOps &tx, AfterCommit &after,
                                                                   qint64 interventionId, QString reason)
{
    const WarehouseMovementsTable movements;
    // The newest by occurred_at; of two in the same second, the later id.
    auto newest = tx.select(movements);
    // The reason is the only link between an activity and its movement, so discharge and reversal
    // must build the same text. Custom activities therefore derive it from the stored row name,
    // not from the name passed in.
    newest.where(movements.interventionId.equals(interventionId) && movements.reason.equals(reason))
        .orderBy({movements.occurredAt.desc(), movements.id.desc()})
        .limit(1);
    const std::optional<WarehouseMovement> movement = co_await newest.getSingleOrNull();
    // This is the normal case for an activity that was marked done without a known article:
    // nothing was taken, so nothing is given back.
    if (!movement) {
        co_return;
    }
    // Article and quantity come from the movement, not from the activity row, which may already
    // hold the new product. Swapping a product with dose 2 for one with dose 3 returns 2 to the
    // first before 3 is taken from the second.
    const std::optional<qint64> stockId = co_await warehouse_stock::changeQuantity(
        tx, movement->companyCode, movement->articleCode, movement->quantity);
    if (stockId) {
        after.add([this, id = *stockId] { startPush(_pushWarehouseStockToCloud(id)); });
    }
    // Deleting the movement along with the stock change keeps a later reversal from returning the
    // same quantity again.
    co_await tx.deleteWhere(movements, movements.id.equals(movement->id));
    after.add([this, movementId = movement->id, interventionId] {
        UncaughtErrors::runDetached(_deleteWarehouseMovementFromCloud(movementId, interventionId));
    });
}

QCoro::Task<bool> InterventionRepositoryImpl::_pushWarehouseStockToCloud(qint64 id)
{
    return office_sync::pushStoredRow<WarehouseStockItemsTable>(
        m_database, id,
        [cloud = m_cloud](WarehouseStockItem row) { return cloud->pushWarehouseStockItem(std::move(row)); });
}

QCoro::Task<bool> InterventionRepositoryImpl::_pushWarehouseMovementToCloud(qint64 id)
{
    const auto self = shared_from_this();
    const WarehouseMovementsTable t;
    const WarehouseMovement row = co_await m_database->select(t).where(t.id.equals(id)).getSingle();
    co_return co_await m_cloud->pushWarehouseMovement(row);
}

QCoro::Task<void> InterventionRepositoryImpl::_deleteWarehouseMovementFromCloud(qint64 movementId,
                                                                                qint64 interventionId)
{
    const auto self = shared_from_this();
    // The local movement is already deleted at this point, so the company has to be read through
    // the intervention.
    const QString companyCode = co_await _companyCodeForIntervention(*m_database, interventionId);
    const QString table = WarehouseMovementsTable::entityName();
    co_await m_cloud->deleteAndSync(m_database, companyCode, movementId, table);
}

QCoro::Task<void> InterventionRepositoryImpl::writeThenPush(WriteBody body)
{
    // The body and the collected steps use a bare this; holding the repository here keeps it valid
    // across the suspensions of the transaction.
    const auto self = shared_from_this();
    AfterCommit after;
    // Capturing by reference is sound because body and after live in this coroutine's frame, which
    // outlasts the awaited transaction.
    const auto inTransaction = [&body, &after](DatabaseOps &tx) { return body(tx, after); };
    QCoro::Task<void> written = m_database->transaction(inTransaction);
    co_await std::move(written);
    // Reached only when the transaction succeeded. If it throws, the collected steps are dropped
    // with after, so the cloud isn't sent rows that were rolled back. The pushes also read their
    // rows through m_database, outside the transaction, and so need the commit first.
    after.run();
}
