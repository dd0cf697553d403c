/*
 * Holds the decisions of a date-time field: text for a value, the picker's limits, and a value
 * rebuilt from a day, hour and minute. Days cross to QML as ISO strings, so what isoDate gives out
 * combine can read back. Only the locale is stored; the limits are counted from the clock at each
 * call.
 */
#include "features/office/presentation/widgets/date_time_field_model.h"

#include "core/i18n/view_dates.h"
#include "features/office/presentation/screens/calendar_grid.h"
#include "features/office/presentation/widgets/schedule_texts.h"
#include "platform/clock.h"

#include <QLocale>

void DateTimeFieldModel::setLocaleName(const QString &name)
{
    if (name != m_localeName) {
        m_localeName = name;
        emit localeNameChanged();
    }
}

QString DateTimeFieldModel::text(const QDateTime &value) const
{
    if (!value.isValid()) {
        return QString();
    }
    return schedule_texts::dateTimeText(viewDatesFor(m_localeName), value);
}

QDate DateTimeFieldModel::today()
{
    return Clock::instance().now().date();
}

QString DateTimeFieldModel::firstDate() const
{
    return today().addDays(-kDaysBack).toString(Qt::ISODate);
}

QString DateTimeFieldModel::lastDate() const
{
    return today().addDays(kDaysAhead).toString(Qt::ISODate);
}

QString DateTimeFieldModel::isoDate(const QDateTime &value) const
{
    // An invalid value gives an empty string, which combine answers with an invalid QDateTime.
    return value.date().toString(Qt::ISODate);
}

QDateTime DateTimeFieldModel::combine(const QString &isoDate, int hour, int minute) const
{
    const QDate day = QDate::fromString(isoDate, Qt::ISODate);
    if (!day.isValid()) {
        return QDateTime();
    }
    return calendar_grid::atTime(day, hour, minute);
}
