// Activities, custom activities and their stock: marking an activity done
// discharges the standard dose of its product and records the movement;
// marking it undone reverses the newest movement of its reason; a new product
// on a done activity swaps the discharge.
//
// Each operation reads its activity row, writes it and makes the stock steps
// in one transaction, so whether the state changed is decided on the row as
// it is when the operation runs: a second tap that overlaps the first waits
// for it and then sees no change.
#include "core/interventions/intervention_repository_impl.h"

#include "core/database/custom_activity_row_id.h"
#include "core/database/seed/seed_data.h"
#include "platform/clock.h"
#include "shared/models/custom_activity_reason.h"
#include "shared/models/technician_activity_type_x.h"

namespace {

// The columns a toggle writes: the state, the moment of the first completion
// (kept across later "done" writes, cleared by "undone"), the note when one
// is given, and the product when one is known (so the first toggle stores
// the default article on a row that had none chosen).
template <typename Companion, typename Row>
Companion toggleUpdate(const Row &row, bool completed, const std::optional<QString> &note,
                       const std::optional<QString> &articleCode)
{
    Companion update;
    update.completed = completed;
    update.completedAt =
        completed ? std::optional(row.completedAt.value_or(Clock::instance().now())) : std::nullopt;
    if (note) {
        update.note = std::optional(*note);
    }
    if (articleCode) {
        update.selectedArticleCode = articleCode;
    }
    return update;
}

// The activity row of the intervention; exactly one is required.
QCoro::Task<InterventionActivity> activityRow(DatabaseOps &db, qint64 interventionId,
                                              TechnicianActivityType activityType)
{
    const InterventionActivitiesTable t;
    co_return co_await db.select(t)
        .where(t.interventionId.equals(interventionId) && t.activityType.equals(activityType))
        .getSingle();
}

} // namespace

QCoro::Task<void> InterventionRepositoryImpl::applyToggle(DatabaseOps &tx, AfterCommit &after,
                                                          qint64 interventionId, bool wasCompleted,
                                                          bool completed, std::optional<QString> articleCode,
                                                          QString reason)
{
    if (wasCompleted == completed) {
        co_return;
    }
    if (!completed) {
        co_await _reverseLastMovement(tx, after, interventionId, reason);
        co_return;
    }
    if (!articleCode) {
        co_return;
    }
    const std::optional<ArticleCatalogItem> article =
        co_await _resolveArticleByCode(tx, interventionId, *articleCode);
    if (article) {
        co_await _dischargeArticle(tx, after, article->code, interventionId, reason, article->standardDose);
    }
}

QCoro::Task<void> InterventionRepositoryImpl::applyArticleSwap(DatabaseOps &tx, AfterCommit &after,
                                                               qint64 interventionId, bool wasCompleted,
                                                               QString articleCode, QString reason)
{
    if (!wasCompleted) {
        co_return;
    }
    co_await _reverseLastMovement(tx, after, interventionId, reason);
    const std::optional<ArticleCatalogItem> article =
        co_await _resolveArticleByCode(tx, interventionId, articleCode);
    if (article) {
        co_await _dischargeArticle(tx, after, article->code, interventionId, reason, article->standardDose);
    }
}

QCoro::Task<void> InterventionRepositoryImpl::toggleActivity(qint64 interventionId,
                                                             TechnicianActivityType activityType,
                                                             bool completed, std::optional<QString> note)
{
    // A statement of its own: GCC 12 destroys a lambda passed by value inside
    // a co_await expression twice.
    QCoro::Task<void> written = writeThenPush([this, interventionId, activityType, completed, note](
                                                  DatabaseOps &tx, AfterCommit &after) -> QCoro::Task<void> {
        const InterventionActivitiesTable t;
        const InterventionActivity row = co_await activityRow(tx, interventionId, activityType);
        const std::optional<QString> articleCode =
            row.selectedArticleCode ? row.selectedArticleCode : defaultArticleCodeOf(activityType);
        const auto update = toggleUpdate<InterventionActivitiesCompanion>(row, completed, note, articleCode);
        co_await tx.update(update, t.id.equals(row.id));
        after.add([this, interventionId, activityType, changed = changedColumnsOf(update)] {
            startPush(_pushActivityToCloud(interventionId, activityType, changed));
        });
        const QString reason = TechnicianActivityTypeX::activityReason(activityType);
        co_await applyToggle(tx, after, interventionId, row.completed, completed, articleCode, reason);
    });
    co_await std::move(written);
}

QCoro::Task<void> InterventionRepositoryImpl::setActivityArticle(qint64 interventionId,
                                                                 TechnicianActivityType activityType,
                                                                 QString articleCode)
{
    // A statement of its own: GCC 12 destroys a lambda passed by value inside
    // a co_await expression twice.
    QCoro::Task<void> written = writeThenPush([this, interventionId, activityType, articleCode](
                                                  DatabaseOps &tx, AfterCommit &after) -> QCoro::Task<void> {
        const InterventionActivitiesTable t;
        const InterventionActivity row = co_await activityRow(tx, interventionId, activityType);
        InterventionActivitiesCompanion update;
        update.selectedArticleCode = std::optional(articleCode);
        co_await tx.update(update, t.id.equals(row.id));
        after.add([this, interventionId, activityType, changed = changedColumnsOf(update)] {
            startPush(_pushActivityToCloud(interventionId, activityType, changed));
        });
        const QString reason = TechnicianActivityTypeX::activityReason(activityType);
        co_await applyArticleSwap(tx, after, interventionId, row.completed, articleCode, reason);
    });
    co_await std::move(written);
}

QCoro::Task<InterventionCustomActivity> InterventionRepositoryImpl::_customRow(DatabaseOps &db,
                                                                               qint64 interventionId,
                                                                               qint64 customActivityId,
                                                                               QString name)
{
    const qint64 id = customActivityRowId(interventionId, customActivityId);
    // A row of this id (or of this intervention and type) keeps its stored name.
    co_await db.insertOrIgnore(
        InterventionCustomActivitiesCompanion::insert(interventionId, customActivityId, name, {.id = id}));
    const InterventionCustomActivitiesTable t;
    co_return co_await db.select(t).where(t.id.equals(id)).getSingle();
}

QCoro::Task<void> InterventionRepositoryImpl::toggleCustomActivity(qint64 interventionId,
                                                                   qint64 customActivityId, QString name,
                                                                   std::optional<QString> defaultArticleCode,
                                                                   bool completed,
                                                                   std::optional<QString> note)
{
    // A statement of its own: GCC 12 destroys a lambda passed by value inside
    // a co_await expression twice.
    QCoro::Task<void> written =
        writeThenPush([this, interventionId, customActivityId, name, defaultArticleCode, completed,
                       note](DatabaseOps &tx, AfterCommit &after) -> QCoro::Task<void> {
            const InterventionCustomActivity row =
                co_await _customRow(tx, interventionId, customActivityId, name);
            const std::optional<QString> articleCode =
                row.selectedArticleCode ? row.selectedArticleCode : defaultArticleCode;
            const InterventionCustomActivitiesTable t;
            const auto update =
                toggleUpdate<InterventionCustomActivitiesCompanion>(row, completed, note, articleCode);
            co_await tx.update(update, t.id.equals(row.id));
            after.add([this, id = row.id, changed = changedColumnsOf(update)] {
                startPush(_pushCustomActivity(id, changed));
            });
            const QString reason = CustomActivityReason::of(row.name);
            co_await applyToggle(tx, after, interventionId, row.completed, completed, articleCode, reason);
        });
    co_await std::move(written);
}

QCoro::Task<void> InterventionRepositoryImpl::setCustomActivityArticle(qint64 interventionId,
                                                                       qint64 customActivityId, QString name,
                                                                       QString articleCode)
{
    // A statement of its own: GCC 12 destroys a lambda passed by value inside
    // a co_await expression twice.
    QCoro::Task<void> written = writeThenPush([this, interventionId, customActivityId, name, articleCode](
                                                  DatabaseOps &tx, AfterCommit &after) -> QCoro::Task<void> {
        const InterventionCustomActivity row =
            co_await _customRow(tx, interventionId, customActivityId, name);
        InterventionCustomActivitiesCompanion update;
        update.selectedArticleCode = std::optional(articleCode);
        const InterventionCustomActivitiesTable t;
        co_await tx.update(update, t.id.equals(row.id));
        after.add([this, id = row.id, changed = changedColumnsOf(update)] {
            startPush(_pushCustomActivity(id, changed));
        });
        const QString reason = CustomActivityReason::of(row.name);
        co_await applyArticleSwap(tx, after, interventionId, row.completed, articleCode, reason);
    });
    co_await std::move(written);
}

QCoro::Task<bool> InterventionRepositoryImpl::_pushActivityToCloud(qint64 interventionId,
                                                                   TechnicianActivityType activityType,
                                                                   ChangedColumns changed)
{
    const auto self = shared_from_this();
    const InterventionActivity row = co_await activityRow(*m_database, interventionId, activityType);
    co_return co_await m_cloud->pushInterventionActivity(row, std::move(changed));
}

// A custom activity created by this operation is not in the cloud yet: its
// update map goes out as the whole stored row (CloudSyncService).
QCoro::Task<bool> InterventionRepositoryImpl::_pushCustomActivity(qint64 id, ChangedColumns changed)
{
    const auto self = shared_from_this();
    const InterventionCustomActivitiesTable t;
    const std::optional<InterventionCustomActivity> row =
        co_await m_database->select(t).where(t.id.equals(id)).getSingleOrNull();
    if (!row) {
        co_return false;
    }
    co_return co_await m_cloud->pushInterventionCustomActivity(*row, std::move(changed));
}
