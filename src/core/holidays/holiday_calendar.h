// The answer the premium rules need from a company's holidays: is this
// calendar day a public holiday? Either the built-in Italian calendar (while
// the company has confirmed none of its own) or exactly the company's
// confirmed dates; every Sunday counts in both.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QSet>

class HolidayCalendar {
public:
    // The shared built-in calendar.
    static const HolidayCalendar &builtIn();
    // A calendar of exactly these local dates (plus every Sunday).
    template <typename Dates> static HolidayCalendar confirmed(const Dates &dates)
    {
        HolidayCalendar calendar;
        calendar.m_useBuiltIn = false;
        for (const auto &date : dates) {
            calendar.m_confirmedKeys.insert(dayKey(localDateOf(date)));
        }
        return calendar;
    }

    // Only the year, month and day of the local date count.
    bool isHoliday(const QDate &day) const;
    bool isHoliday(const QDateTime &day) const { return isHoliday(localDateOf(day)); }

    bool usesBuiltIn() const { return m_useBuiltIn; }
    const QSet<qint64> &confirmedKeys() const { return m_confirmedKeys; }
    bool operator==(const HolidayCalendar &) const = default;

    // year × 10,000 + month × 100 + day.
    static qint64 dayKey(const QDate &date);

private:
    HolidayCalendar() = default;
    static QDate localDateOf(const QDate &date) { return date; }
    static QDate localDateOf(const QDateTime &dateTime) { return dateTime.toLocalTime().date(); }

    QSet<qint64> m_confirmedKeys;
    bool m_useBuiltIn = true;
};

// Sundays, the ten fixed Italian national holidays and Easter Monday.
bool isItalianHoliday(const QDate &date);
// Easter Sunday of the Gregorian year (anonymous Gregorian algorithm).
QDate easterSunday(int year);
