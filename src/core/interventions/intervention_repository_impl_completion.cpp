// The last steps on site: the technician's notes, the two signatures and the
// completion that submits the report for the office's approval. Each is one
// update of the intervention followed by the push of the columns it changed;
// the push sends a signature as its remote path when the stored path is not
// empty, else null.
#include "core/interventions/intervention_repository_impl.h"

#include "platform/clock.h"

namespace {

QCoro::Task<void> updateIntervention(AppDatabase &database, qint64 interventionId,
                                     InterventionsCompanion update)
{
    const InterventionsTable t;
    co_await database.update(update, t.id.equals(interventionId));
}

} // namespace

QCoro::Task<void> InterventionRepositoryImpl::setTechnicianNotes(qint64 interventionId, QString notes)
{
    const auto self = shared_from_this();
    InterventionsCompanion update;
    // Stored as given: an empty text stays an empty text, nothing is trimmed.
    update.technicianNotes = std::optional(notes);
    co_await updateIntervention(*m_database, interventionId, update);
    startPush(_pushToCloud(interventionId, changedColumnsOf(update)));
}

QCoro::Task<void> InterventionRepositoryImpl::setSignature(qint64 interventionId, QString path,
                                                           bool technician)
{
    const auto self = shared_from_this();
    InterventionsCompanion update;
    (technician ? update.technicianSignaturePath : update.clientSignaturePath) = std::optional(path);
    co_await updateIntervention(*m_database, interventionId, update);
    startPush(_pushToCloud(interventionId, changedColumnsOf(update)));
}

QCoro::Task<void> InterventionRepositoryImpl::completeIntervention(qint64 interventionId)
{
    const auto self = shared_from_this();
    InterventionsCompanion update;
    update.status = InterventionStatus::completed;
    update.approvalStatus = ReportApprovalStatus::pendingApproval;
    update.completedAt = std::optional(Clock::instance().now());
    co_await updateIntervention(*m_database, interventionId, update);
    startPush(_pushToCloud(interventionId, changedColumnsOf(update)));
}

QCoro::Task<bool> InterventionRepositoryImpl::_pushToCloud(qint64 interventionId, ChangedColumns changed)
{
    const auto self = shared_from_this();
    const InterventionsTable t;
    const Intervention row = co_await m_database->select(t).where(t.id.equals(interventionId)).getSingle();
    co_return co_await m_cloud->pushIntervention(row, std::move(changed));
}
