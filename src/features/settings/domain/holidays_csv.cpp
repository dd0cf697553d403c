/*
 * Renders holiday rows as CSV text and as bytes for a file. The byte version wraps the text
 * version, which sorts a copy of the rows, builds seven fields for each and passes every field
 * through the quoting helper. Sorting and the date column share one conversion to the local day,
 * so the order agrees with the dates printed.
 */
#include "features/settings/domain/holidays_csv.h"

#include "build_settings.h"
#include "core/database/sql/enum_traits.h"

#include <QStringList>

#include <algorithm>

namespace {

QString csvField(const QString &field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) &&
        !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r'))) {
        return field;
    }
    QString quoted = field;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The day depends on the device's time zone: 23:00 UTC on 31 December is 1 January at UTC+1.
QDate localDateOf(const CompanyHoliday &holiday) { return holiday.date.toLocalTime().date(); }

} // namespace

QString holidayAttributionText()
{
    return QStringLiteral("ODbL-1.0 - OpenHolidays (%1) - %2")
        .arg(BuildSettings::holidayDataProjectUrl(), BuildSettings::odbLicenseUrl());
}

QString holidaysToCsv(const QList<CompanyHoliday> &holidays, const QString &attribution)
{
    QList<CompanyHoliday> rows = holidays;
    // Stable, so rows with the same day and name keep the order they came in.
    std::stable_sort(rows.begin(), rows.end(), [](const CompanyHoliday &a, const CompanyHoliday &b) {
        const QDate dayA = localDateOf(a);
        const QDate dayB = localDateOf(b);
        return dayA != dayB ? dayA < dayB : a.name < b.name;
    });
    QString text = QStringLiteral("date,name,country,subdivision,source,status,licence\n");
    for (const CompanyHoliday &row : rows) {
        // The order of these fields must match the header line above; a missing subdivision or
        // attribution still takes its place as an empty field.
        const QStringList fields{
            localDateOf(row).toString(QStringLiteral("yyyy-MM-dd")),
            row.name,
            row.countryCode,
            row.subdivisionCode.value_or(QString()),
            toName(row.source),
            toName(row.status),
            row.source == HolidaySource::openHolidays ? attribution : QString(),
        };
        QStringList quoted;
        for (const QString &field : fields) {
            quoted.append(csvField(field));
        }
        text += quoted.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

QByteArray holidaysCsvBytes(const QList<CompanyHoliday> &holidays, const QString &attribution)
{
    return QByteArray("\xEF\xBB\xBF", 3) + holidaysToCsv(holidays, attribution).toUtf8();
}
