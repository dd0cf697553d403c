// Deterministic id of a company_holidays row.
#include "core/holidays/holiday_row_id.h"

#include "core/database/sync_id.h"

qint64 holidayRowId(const QString &companyCode, const QDate &date, const QString &name)
{
    // The day is written with fixed zero padding rather than a locale or
    // QDate format, so every device builds the same text.
    const QString day = QStringLiteral("%1-%2-%3")
                            .arg(date.year(), 4, 10, QLatin1Char('0'))
                            .arg(date.month(), 2, 10, QLatin1Char('0'))
                            .arg(date.day(), 2, 10, QLatin1Char('0'));
    return SyncId::forCompanySingleton(QStringLiteral("holiday|") + day + QLatin1Char('|') + name,
                                       companyCode);
}
