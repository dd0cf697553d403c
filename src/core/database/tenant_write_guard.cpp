// The read-only check of statement texts.
#include "core/database/tenant_write_guard.h"

#include <QRegularExpression>

bool TenantWriteGuard::readOnly = false;
int TenantWriteGuard::depth = 0;

void TenantWriteGuardInterceptor::_check(const QString &sql)
{
    if (!TenantWriteGuard::readOnly || TenantWriteGuard::depth > 0) {
        return;
    }
    static const QRegularExpression writeTarget(
        QStringLiteral(R"re(^\s*(?:INSERT(?:\s+OR\s+\w+)?\s+INTO|REPLACE\s+INTO|UPDATE(?:\s+OR\s+\w+)?|DELETE\s+FROM)\s+"?(\w+)"?)re"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = writeTarget.match(sql);
    if (!match.hasMatch() || match.captured(1).toLower().startsWith(QLatin1String("pending_"))) {
        return;
    }
    throw ReadOnlyTenantException();
}
