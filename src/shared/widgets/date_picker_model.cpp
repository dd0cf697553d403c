/*
 * Holds the state of a date picker as a window, a selected day and a shown month, which reset()
 * rebuilds together from the caller's texts. A setter that gets a new value emits inputChanged,
 * which the constructor connects to reset(), so a change of any input, the locale included, also
 * drops what the user had picked. Browsing moves the month alone, while select() moves day and
 * month; both emit changed(), the signal on which QML reads the texts and cells again.
 */
#include "shared/widgets/date_picker_model.h"

#include "core/i18n/view_dates.h"

#include <algorithm>

DatePickerModel::DatePickerModel(QObject *parent) : QObject(parent)
{
    connect(this, &DatePickerModel::inputChanged, this, &DatePickerModel::reset);
    reset();
}

DateWindow DatePickerModel::widenedWindow(QDate first, QDate last, QDate initial)
{
    if (!first.isValid()) {
        first = kOpenFirst;
    }
    if (!last.isValid()) {
        last = kOpenLast;
    }
    // An inverted range shrinks to its first day: 10 March to 5 March becomes 10 March alone.
    // Lower and upper bound thus stay in order, which std::clamp in reset() requires.
    last = std::max(first, last);
    if (initial.isValid()) {
        first = std::min(first, initial);
        last = std::max(last, initial);
    }
    return {first, last};
}

QDate DatePickerModel::gridStart(QDate month)
{
    const QDate first = firstOfMonth(month);
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so 1 March 2026, a Sunday, goes back six
    // days to 23 February.
    return first.addDays(1 - first.dayOfWeek());
}

void DatePickerModel::setFirstDate(const QString &date)
{
    if (date != m_firstDate) {
        m_firstDate = date;
        emit inputChanged();
    }
}

void DatePickerModel::setLastDate(const QString &date)
{
    if (date != m_lastDate) {
        m_lastDate = date;
        emit inputChanged();
    }
}

void DatePickerModel::setInitialDate(const QString &date)
{
    if (date != m_initialDate) {
        m_initialDate = date;
        emit inputChanged();
    }
}

void DatePickerModel::setLocaleName(const QString &name)
{
    if (name != m_localeName) {
        m_localeName = name;
        emit inputChanged();
    }
}

void DatePickerModel::setToday(QDate today)
{
    m_today = today;
    reset();
}

void DatePickerModel::reset()
{
    const QDate initial = parse(m_initialDate);
    m_window = widenedWindow(parse(m_firstDate), parse(m_lastDate), initial);
    // A valid initial day needs no clamping, since the window was just widened to contain it.
    m_selected = initial.isValid() ? initial : std::clamp(m_today, m_window.first, m_window.last);
    m_month = firstOfMonth(m_selected);
    emit changed();
}

void DatePickerModel::showPreviousMonth()
{
    if (canShowPrevious()) {
        m_month = m_month.addMonths(-1);
        emit changed();
    }
}

void DatePickerModel::showNextMonth()
{
    if (canShowNext()) {
        m_month = m_month.addMonths(1);
        emit changed();
    }
}

void DatePickerModel::select(const QString &date)
{
    const QDate day = parse(date);
    if (!day.isValid() || day < m_window.first || day > m_window.last || day == m_selected) {
        return;
    }
    m_selected = day;
    m_month = firstOfMonth(day);
    emit changed();
}

QString DatePickerModel::selectedText() const
{
    return viewDatesFor(m_localeName).fullDate(m_selected.startOfDay());
}

QString DatePickerModel::monthTitle() const
{
    return viewDatesFor(m_localeName).monthYear(m_month.startOfDay());
}

QStringList DatePickerModel::weekdays() const
{
    return viewDatesFor(m_localeName).weekdayShortFromMonday();
}

QVariantList DatePickerModel::days() const
{
    QVariantList cells;
    const QDate start = gridStart(m_month);
    // Six weeks hold any month: its first day is at most at index 6, so a 31st is at most at index
    // 36.
    for (int i = 0; i < 42; ++i) {
        const QDate day = start.addDays(i);
        const bool inMonth = day.month() == m_month.month() && day.year() == m_month.year();
        cells.append(QVariantMap{
            {QStringLiteral("day"), inMonth ? day.day() : 0},
            {QStringLiteral("date"), inMonth ? iso(day) : QString()},
            {QStringLiteral("enabled"), inMonth && day >= m_window.first && day <= m_window.last},
            {QStringLiteral("selected"), inMonth && day == m_selected},
            {QStringLiteral("today"), inMonth && day == m_today},
        });
    }
    return cells;
}
