// Scheduling, moving and deleting interventions, the office's two decisions
// on a completed report, and the watched lists of the calendar, the
// approvals, the archive and the dashboard.
#include "features/office/data/repositories/office_intervention_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/cloud/queued_push_drops.h"
#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/utils/local_day_stream.h"
#include "features/office/data/repositories/owed_intervention_reports.h"
#include "platform/clock.h"

#include <functional>
#include <utility>

namespace {

// The intervention and its activity rows, written in the caller's
// transaction: an intervention never exists without its activities.
QCoro::Task<qint64> insertScheduled(DatabaseOps &tx, qint64 clientId, QString companyCode,
                                    std::optional<QString> officeNotes, QDateTime scheduledAt,
                                    std::optional<QString> assignedTechnician)
{
    const ClientsTable clients;
    const Client client = co_await tx.select(clients).where(clients.id.equals(clientId)).getSingle();
    // A snapshot of the client: a later change of the client leaves the
    // intervention as it was scheduled. Only the street address is copied,
    // and the contact's phone rather than the client's own.
    const InterventionsCompanion intervention =
        InterventionsCompanion::insert(client.name, {.companyCode = companyCode,
                                                     .clientId = std::optional(clientId),
                                                     .clientAddress = client.address,
                                                     .clientContactName = client.contactName,
                                                     .clientContactPhone = client.contactPhone,
                                                     .qrCodeRequired = client.qrCodeRequired,
                                                     .assignedTechnician = assignedTechnician,
                                                     .scheduledAt = std::optional(scheduledAt),
                                                     .officeNotes = officeNotes});
    const qint64 id = co_await tx.insert(intervention);
    const std::function<void(Batch &)> activities = [id](Batch &batch) {
        for (const TechnicianActivityType type : enumValues<TechnicianActivityType>()) {
            batch.insert(InterventionActivitiesCompanion::insert(id, type));
        }
    };
    co_await tx.batch(activities);
    co_return id;
}

// Deletes the intervention and the rows that belong to it (the declared
// cascade, which the local database does not enforce) in the caller's
// transaction, with the queued pushes of those rows: the cloud would refuse
// a child whose intervention it no longer has. Its warehouse movements stay:
// they record product that left the warehouse. None when there is no such
// intervention.
QCoro::Task<std::optional<Intervention>> deleteWithChildren(DatabaseOps &tx, qint64 id)
{
    const InterventionsTable interventions;
    const std::optional<Intervention> intervention =
        co_await tx.select(interventions).where(interventions.id.equals(id)).getSingleOrNull();
    if (!intervention) {
        co_return std::nullopt;
    }
    const InterventionActivitiesTable activities;
    const InterventionStationsTable stations;
    const InterventionCustomActivitiesTable customActivities;
    co_await deleteRowsWithQueuedPushes(tx, activities, activities.interventionId.equals(id));
    co_await deleteRowsWithQueuedPushes(tx, stations, stations.interventionId.equals(id));
    co_await deleteRowsWithQueuedPushes(tx, customActivities, customActivities.interventionId.equals(id));
    co_await tx.deleteWhere(interventions, interventions.id.equals(id));
    co_return intervention;
}

// The company's approved interventions.
SqlExpr approvedOf(const InterventionsTable &t, const QString &companyCode)
{
    return t.companyCode.equals(companyCode) && t.approvalStatus.equals(ReportApprovalStatus::approved);
}

// The interventions that match, in that order, again after every change.
Stream<QList<Intervention>> watchInterventions(AppDatabase &database, const SqlExpr &where,
                                               const OrderingTerm &order)
{
    const InterventionsTable t;
    auto query = database.select(t);
    query.where(where).orderBy({order});
    return query.watch();
}

} // namespace

OfficeInterventionRepositoryImpl::OfficeInterventionRepositoryImpl(
    std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudSyncService> cloudSync,
    std::shared_ptr<SupabaseStorageService> storage, InterventionReportBuilder buildReport)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync)), _storage(std::move(storage)),
      _buildReport(std::move(buildReport))
{
}

QCoro::Task<qint64> OfficeInterventionRepositoryImpl::scheduleIntervention(
    qint64 clientId, QString companyCode, std::optional<QString> officeNotes, QDateTime scheduledAt,
    std::optional<QString> assignedTechnician)
{
    const auto self = shared_from_this();
    const auto write = [clientId, companyCode, officeNotes, scheduledAt,
                        assignedTechnician](DatabaseOps &tx) {
        return insertScheduled(tx, clientId, companyCode, officeNotes, scheduledAt, assignedTechnician);
    };
    QCoro::Task<qint64> scheduling = _database->transaction(write);
    const qint64 id = co_await std::move(scheduling);
    _pushScheduledToCloud(id);
    co_return id;
}

QCoro::Task<void> OfficeInterventionRepositoryImpl::reschedule(qint64 id, QDateTime scheduledAt,
                                                               RescheduleOptions options)
{
    const auto self = shared_from_this();
    InterventionsCompanion values;
    values.scheduledAt = std::optional(scheduledAt);
    if (options.clearAssignedTechnician) {
        values.assignedTechnician = std::optional<QString>();
    } else if (options.assignedTechnician) {
        values.assignedTechnician = options.assignedTechnician;
    }
    if (options.clearOfficeNotes) {
        values.officeNotes = std::optional<QString>();
    } else if (options.officeNotes) {
        values.officeNotes = options.officeNotes;
    }
    const InterventionsTable t;
    co_await _database->update(values, t.id.equals(id));
    _pushToCloud(id);
}

QCoro::Task<void> OfficeInterventionRepositoryImpl::deleteIntervention(qint64 id)
{
    const auto self = shared_from_this();
    const auto write = [id](DatabaseOps &tx) { return deleteWithChildren(tx, id); };
    QCoro::Task<std::optional<Intervention>> deletion = _database->transaction(write);
    const std::optional<Intervention> deleted = co_await std::move(deletion);
    if (!deleted) {
        co_return;
    }
    // In the cloud the child rows go with the intervention: its child tables
    // cascade the delete, and they carry no company code by which a delete of
    // their own could name them. No pull brings them back either, since
    // children are pulled only for the interventions a device holds.
    office_sync::startCloudDelete(_cloudSync, _database, deleted->companyCode, id,
                                  InterventionsTable::entityName());
    UncaughtErrors::runDetached(_deleteOrphanFiles(*deleted));
}

QCoro::Task<void> OfficeInterventionRepositoryImpl::_deleteOrphanFiles(Intervention intervention)
{
    const auto self = shared_from_this();
    const std::pair<QString, QString> files[] = {
        {bucket::interventionPdfs, interventionPdfRemotePath(intervention.companyCode, intervention.id)},
        {bucket::signatures, signatureRemotePath(intervention.companyCode, intervention.id, true)},
        {bucket::signatures, signatureRemotePath(intervention.companyCode, intervention.id, false)},
    };
    const PendingUploadsTable queue;
    for (const auto &[bucketId, remotePath] : files) {
        // Downloads too: the file they would land belongs to nothing now.
        co_await _database->deleteWhere(queue, queue.bucketId.equals(bucketId) &&
                                                   queue.remotePath.equals(remotePath));
        UncaughtErrors::runDetached(_storage->deleteRemoteFile(bucketId, remotePath));
    }
}

Stream<QList<Intervention>> OfficeInterventionRepositoryImpl::watchInRange(QString companyCode,
                                                                           QDateTime from, QDateTime to)
{
    const InterventionsTable t;
    // A row without a scheduled time never matches (NULL compares to nothing).
    return watchInterventions(*_database,
                              t.companyCode.equals(companyCode) && t.scheduledAt.isBiggerOrEqual(from) &&
                                  t.scheduledAt.isSmallerThan(to),
                              t.scheduledAt.asc());
}

Stream<QList<Intervention>> OfficeInterventionRepositoryImpl::watchPendingApprovals(QString companyCode)
{
    const InterventionsTable t;
    return watchInterventions(*_database,
                              t.companyCode.equals(companyCode) &&
                                  t.approvalStatus.equals(ReportApprovalStatus::pendingApproval),
                              t.completedAt.desc());
}

Stream<QList<Intervention>> OfficeInterventionRepositoryImpl::watchApprovedToday(QString companyCode)
{
    return LocalDayStream<QList<Intervention>>::create(
        [database = _database, companyCode](QDateTime start, QDateTime end) {
            const InterventionsTable t;
            return watchInterventions(*database,
                                      approvedOf(t, companyCode) && t.approvedAt.isBiggerOrEqual(start) &&
                                          t.approvedAt.isSmallerThan(end),
                                      t.approvedAt.desc());
        });
}

Stream<QList<Intervention>> OfficeInterventionRepositoryImpl::watchAllApproved(QString companyCode)
{
    const InterventionsTable t;
    return watchInterventions(*_database, approvedOf(t, companyCode), t.approvedAt.desc());
}

QCoro::Task<void> OfficeInterventionRepositoryImpl::approve(qint64 interventionId)
{
    const auto self = shared_from_this();
    InterventionsCompanion values;
    values.approvalStatus = ReportApprovalStatus::approved;
    values.approvedAt = std::optional(Clock::instance().now());
    values.rejectionNote = std::optional<QString>();
    const InterventionsTable t;
    co_await _database->update(values, t.id.equals(interventionId));
    // The pushed row carries the report's object path, because it is
    // approved now.
    _pushToCloud(interventionId);
    // Owed before it is attempted: a failure, or the end of the program
    // meanwhile, leaves it on the list for a later pass.
    OwedInterventionReports::add(interventionId);
    UncaughtErrors::runDetached(_generateReportsAfterApproval(interventionId));
}

QCoro::Task<void> OfficeInterventionRepositoryImpl::requestChanges(qint64 interventionId, QString note)
{
    const auto self = shared_from_this();
    InterventionsCompanion values;
    values.approvalStatus = ReportApprovalStatus::pendingApproval;
    values.rejectionNote = std::optional(note);
    const InterventionsTable t;
    co_await _database->update(values, t.id.equals(interventionId));
    _pushToCloud(interventionId);
}

void OfficeInterventionRepositoryImpl::_pushToCloud(qint64 id)
{
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    office_sync::startPush<InterventionsTable>(
        _database, id, [cloud](Intervention row) { return cloud->pushIntervention(std::move(row)); });
}

namespace {

// The intervention, then its activities one after the other, each awaited
// before the next: an activity refers to its intervention, so none is sent
// before it.
QCoro::Task<bool> pushScheduled(std::shared_ptr<AppDatabase> database,
                                std::shared_ptr<CloudSyncService> cloud, qint64 interventionId)
{
    const std::function<QCoro::Task<bool>(Intervention)> pushIntervention = [cloud](Intervention row) {
        return cloud->pushIntervention(std::move(row));
    };
    QCoro::Task<bool> first =
        office_sync::pushStoredRow<InterventionsTable>(database, interventionId, pushIntervention);
    bool allSent = co_await std::move(first);
    const InterventionActivitiesTable t;
    const QList<InterventionActivity> activities =
        co_await database->select(t).where(t.interventionId.equals(interventionId)).get();
    for (const InterventionActivity &activity : activities) {
        const bool sent = co_await cloud->pushInterventionActivity(activity);
        allSent = allSent && sent;
    }
    co_return allSent;
}

} // namespace

void OfficeInterventionRepositoryImpl::_pushScheduledToCloud(qint64 interventionId)
{
    CloudSyncService::pushWithoutWaiting(pushScheduled(_database, _cloudSync, interventionId));
}
