// The table of the periodic sync tick's steps.
#include "core/cloud/sync_tick_steps.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/supabase_storage_service.h"

bool SyncTickStep::appliesTo(const AppSession &session) const
{
    // Only superAdmin counts as the operator; any other role value falls on the company side and
    // gets the companyOnly steps.
    const bool isOperator = session.role == AppRole::superAdmin;
    switch (roles) {
    case SyncTickRoles::every:
        return true;
    case SyncTickRoles::operatorOnly:
        return isOperator;
    case SyncTickRoles::companyOnly:
        return !isOperator;
    }
    // Reached only when roles holds a value outside the enumerators; the step is then skipped.
    return false;
}

// Builds a fresh list on each call, so a caller can append or replace steps in its own copy. The
// lambdas capture nothing: services and session are by-value parameters, which the coroutine keeps
// across its suspensions.
std::vector<SyncTickStep> syncTickSteps()
{
    return {
        {QStringLiteral("fileQueue"), SyncTickRoles::every,
         [](SyncTickServices services, AppSession) -> QCoro::Task<void> {
             // Returns at once if another pass is running, so the next step can start while files
             // are still being transferred.
             co_await services.storage->processQueue();
         }},
        {QStringLiteral("deletionQueue"), SyncTickRoles::every,
         [](SyncTickServices services, AppSession) -> QCoro::Task<void> {
             co_await services.cloud->processDeletionQueue(services.database);
         }},
        {QStringLiteral("companiesSync"), SyncTickRoles::operatorOnly,
         [](SyncTickServices services, AppSession) -> QCoro::Task<void> {
             co_await services.cloud->syncCompaniesFromCloud(services.database);
         }},
        {QStringLiteral("fullSync"), SyncTickRoles::companyOnly,
         [](SyncTickServices services, AppSession session) -> QCoro::Task<void> {
             const QString companyCode = session.companyCode;
             co_await services.cloud->fullInitialSync(services.database, companyCode);
         }},
    };
}

// For superAdmin this gives fileQueue, deletionQueue, companiesSync; for a technician fileQueue,
// deletionQueue, fullSync.
QStringList syncTickStepNames(const std::vector<SyncTickStep> &steps, const AppSession &session)
{
    QStringList names;
    for (const SyncTickStep &step : steps) {
        if (step.appliesTo(session)) {
            names << step.name;
        }
    }
    return names;
}
