// Row id of a company holiday: one id per company, day and name, the same on
// every device, so a holiday proposed on two devices is one cloud row.
#pragma once

#include <QDate>
#include <QString>

qint64 holidayRowId(const QString &companyCode, const QDate &date, const QString &name);
