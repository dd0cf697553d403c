#include "core/tenant/tenant_read_only_provider.h"

#include "core/database/app_database_provider.h"
#include "core/database/tenant_write_guard.h"
#include "core/session/session_providers.h"

namespace {

bool roleCanBeReadOnly(const std::optional<AppSession> &session)
{
    return session && (session->role == AppRole::office || session->role == AppRole::technician);
}

} // namespace

const StreamProvider<std::optional<CompanyLicense>> signedInCompanyRowProvider(
    [](Ref ref) {
        const auto session = ref.watch(sessionProvider);
        // Without a session no row matches: company codes are never empty.
        const QString companyCode = session ? session->companyCode : QString();
        const auto database = ref.watch(appDatabaseProvider);
        const CompanyLicensesTable t;
        auto query = database->select(t);
        query.where(t.companyCode.equals(companyCode));
        return query.watchSingleOrNull();
    },
    {.name = "signedInCompanyRowProvider"});

const Provider<std::optional<QDateTime>> tenantDeletionDateProvider(
    [](Ref ref) -> std::optional<QDateTime> {
        if (!roleCanBeReadOnly(ref.watch(sessionProvider))) {
            return std::nullopt;
        }
        const auto row = ref.watch(signedInCompanyRowProvider);
        if (!row.hasValue() || !row.value()) {
            return std::nullopt;
        }
        return row.value()->deletionScheduledFor;
    },
    {.name = "tenantDeletionDateProvider"});

const Provider<bool> tenantReadOnlyProvider(
    [](Ref ref) {
        const bool readOnly = ref.watch(tenantDeletionDateProvider).has_value();
        TenantWriteGuard::setReadOnly(readOnly);
        return readOnly;
    },
    {.name = "tenantReadOnlyProvider"});
