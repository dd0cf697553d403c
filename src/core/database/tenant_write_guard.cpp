// State and statement check of the tenant write guard.
#include "core/database/tenant_write_guard.h"

#include <QRegularExpression>

namespace {

bool g_readOnly = false;
int g_depth = 0;

// The table that an INSERT [OR <action>] INTO, REPLACE INTO, UPDATE [OR <action>]
// or DELETE FROM at the very start of the statement writes. Anything else
// (selects, CREATE, DROP, PRAGMA, a leading comment or WITH) does not match.
const QRegularExpression &writeTarget()
{
    static const QRegularExpression re(
        QStringLiteral(R"re(^\s*(?:INSERT(?:\s+OR\s+\w+)?\s+INTO|REPLACE\s+INTO|UPDATE(?:\s+OR\s+\w+)?|)re"
                       R"re(DELETE\s+FROM)\s+"?(\w+)"?)re"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

const char *ReadOnlyTenantException::what() const noexcept
{
    return "ReadOnlyTenantException: i dati di questa azienda sono in sola lettura; "
           "la scrittura è stata rifiutata.";
}

bool TenantWriteGuard::readOnly()
{
    return g_readOnly;
}

void TenantWriteGuard::setReadOnly(bool readOnly)
{
    g_readOnly = readOnly;
}

int TenantWriteGuard::depth()
{
    return g_depth;
}

TenantWriteGuard::DepthHold::DepthHold()
{
    ++g_depth;
}

TenantWriteGuard::DepthHold::~DepthHold()
{
    --g_depth;
}

QCoro::Task<void> TenantWriteGuard::runSync(std::function<QCoro::Task<void>()> action)
{
    const DepthHold hold;
    co_await action();
}

void TenantWriteGuardInterceptor::_check(const QString &sql)
{
    if (!g_readOnly || g_depth > 0) {
        return;
    }
    const QRegularExpressionMatch match = writeTarget().match(sql);
    if (!match.hasMatch()) {
        return;
    }
    if (match.captured(1).toLower().startsWith(QLatin1String("pending_"))) {
        return;
    }
    throw ReadOnlyTenantException();
}

void TenantWriteGuardInterceptor::_checkBatch(const QStringList &statements)
{
    for (const QString &sql : statements) {
        _check(sql);
    }
}
