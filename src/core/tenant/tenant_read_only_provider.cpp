/*
 * Derives from the session and the company's registry row whether the signed-in user may only
 * read, and until when. One provider follows the row, and the others read it from there, so a
 * write to the row or a change of session recomputes them. The read-only answer is also passed on
 * to TenantWriteGuard.
 */
#include "core/tenant/tenant_read_only_provider.h"

#include "core/database/app_database_provider.h"
#include "core/database/tenant_write_guard.h"
#include "core/session/session_providers.h"
#include "core/tenant/company_license_query.h"
#include "core/tenant/company_license_state.h"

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
        return watchCompanyLicenseByCode(ref.watch(appDatabaseProvider), companyCode);
    },
    {.name = "signedInCompanyRowProvider"});

const Provider<std::optional<QDateTime>> tenantDeletionScheduledProvider(
    [](Ref ref) -> std::optional<QDateTime> {
        if (!ref.watch(sessionProvider)) {
            return std::nullopt;
        }
        const auto row = ref.watch(signedInCompanyRowProvider);
        // Until the stream has delivered a row there is no date to tell.
        if (!row.hasValue() || !row.value()) {
            return std::nullopt;
        }
        return row.value()->deletionScheduledFor;
    },
    {.name = "tenantDeletionScheduledProvider"});

const Provider<bool> tenantReadOnlyProvider(
    [](Ref ref) {
        bool readOnly = false;
        // For other roles the row is not watched here, and the answer is false at once.
        if (roleCanBeReadOnly(ref.watch(sessionProvider))) {
            const auto row = ref.watch(signedInCompanyRowProvider);
            readOnly = row.hasValue() && row.value() && CompanyLicenseState::isReadOnly(*row.value());
        }
        // The guard is set as a side effect of computing this provider, so it changes only when
        // the provider is evaluated. False is passed on too, which lifts the block after a logout
        // or a withdrawn deletion.
        TenantWriteGuard::setReadOnly(readOnly);
        return readOnly;
    },
    {.name = "tenantReadOnlyProvider"});

// Narrower than tenantDeletionScheduledProvider: a client of a company due for deletion gets the
// date there but none here.
const Provider<std::optional<QDateTime>> tenantDeletionDateProvider(
    [](Ref ref) -> std::optional<QDateTime> {
        if (!ref.watch(tenantReadOnlyProvider)) {
            return std::nullopt;
        }
        return ref.watch(tenantDeletionScheduledProvider);
    },
    {.name = "tenantDeletionDateProvider"});
