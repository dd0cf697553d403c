// State and statement check of the tenant write guard.
#include "core/database/tenant_write_guard.h"

#include "core/database/ui_thread.h"

namespace {

bool g_readOnly = false;
int g_depth = 0;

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

TenantWriteGuard::State TenantWriteGuard::state()
{
    assertGuardThread();
    return State{g_readOnly, g_depth};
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

int TenantWriteGuard::depth()
{
    assertGuardThread();
    return g_depth;
}

TenantWriteGuard::DepthHold::DepthHold()
{
    assertGuardThread();
    ++g_depth;
}

TenantWriteGuard::DepthHold::~DepthHold()
{
    assertGuardThread();
    --g_depth;
}

QCoro::Task<void> TenantWriteGuard::runSync(std::function<QCoro::Task<void>()> action)
{
    const DepthHold hold;
    co_await action();
}

void TenantWriteGuardInterceptor::_check(const TenantWriteGuard::State &state, const StatementAccess &access)
{
    if (!state.refusesWrites()) {
        return;
    }
    for (auto it = access.writes.cbegin(); it != access.writes.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("pending_"), Qt::CaseInsensitive)) {
            throw ReadOnlyTenantException();
        }
    }
}
