// The company's holiday list as the CSV file the holiday calendar card
// exports ("calendario_festivo.csv"): one line per row sorted by date and
// name, the OpenHolidays rows carrying the data's licence and attribution.
// Pure: the same rows always give the same bytes.
#pragma once

#include "core/database/tables/database_tables.h"

#include <QByteArray>
#include <QList>
#include <QString>

// "ODbL-1.0 - OpenHolidays (<project address>) - <licence address>", from the
// build settings VANTORO_HOLIDAY_DATA_PROJECT_URL and VANTORO_ODBL_LICENSE_URL.
QString holidayAttributionText();

// The header "date,name,country,subdivision,source,status,licence", then
// one line per row (every status), by local date and then by name in plain
// UTF-16 order; each line, the last included, ends with a line feed. A field
// holding a comma, a double quote, a line feed or a carriage return is
// quoted with its quotes doubled; every other field is written as it is.
QString holidaysToCsv(const QList<CompanyHoliday> &holidays,
                      const QString &attribution = holidayAttributionText());
// The UTF-8 byte-order mark and the UTF-8 bytes of holidaysToCsv.
QByteArray holidaysCsvBytes(const QList<CompanyHoliday> &holidays,
                            const QString &attribution = holidayAttributionText());
