// State and statement check of the tenant write guard.
#include "core/database/tenant_write_guard.h"

#include "core/database/ui_thread.h"

namespace {

bool g_readOnly = false;

void assertGuardThread()
{
    assertUiThread("The tenant write guard");
}

} // namespace

const char *ReadOnlyTenantException::what() const noexcept
{
    return "ReadOnlyTenantException: i dati di questa azienda sono in sola lettura; "
           "la scrittura è stata rifiutata.";
}

bool isReadOnlyRefusal(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so no error is answered first.
    if (!error) {
        return false;
    }
    try {
        std::rethrow_exception(error);
    } catch (const ReadOnlyTenantException &) {
        return true;
    } catch (...) {
        return false;
    }
}

TenantWriteGuard::State TenantWriteGuard::state(bool syncWrite)
{
    assertGuardThread();
    // The flag is copied, so a later setReadOnly() does not change the answer for a statement
    // already given its state.
    return State{g_readOnly, syncWrite};
}

bool TenantWriteGuard::readOnly()
{
    assertGuardThread();
    return g_readOnly;
}

void TenantWriteGuard::setReadOnly(bool readOnly)
{
    assertGuardThread();
    g_readOnly = readOnly;
}

// Runs off the UI thread, so it must judge by the state passed in and never read g_readOnly.
void TenantWriteGuardInterceptor::_check(const TenantWriteGuard::State &state, const StatementAccess &access)
{
    if (!state.refusesWrites()) {
        return;
    }
    // One table outside the queue is enough to refuse: a statement writing both a "pending_" table
    // and another one is rejected as a whole.
    for (auto it = access.writes.cbegin(); it != access.writes.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("pending_"), Qt::CaseInsensitive)) {
            throw ReadOnlyTenantException();
        }
    }
}
