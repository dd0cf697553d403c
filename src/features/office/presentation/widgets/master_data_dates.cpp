// Dates of the technician and vehicle views.
#include "features/office/presentation/widgets/master_data_dates.h"

std::optional<QDateTime> localMidnightOf(const QString &isoDate)
{
    const QDate day = QDate::fromString(isoDate.trimmed(), Qt::ISODate);
    if (!day.isValid()) {
        return std::nullopt;
    }
    // The day's first existing moment, which is later than 00:00 where a clock change skips
    // midnight.
    return day.startOfDay();
}

QString isoDayOf(const std::optional<QDateTime> &dateTime)
{
    if (!dateTime || !dateTime->isValid()) {
        return QString();
    }
    // Local time comes first: 23:30 UTC is already the next day at UTC+1.
    return dateTime->toLocalTime().date().toString(Qt::ISODate);
}
