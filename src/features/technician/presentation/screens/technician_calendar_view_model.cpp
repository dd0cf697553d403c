/*
 * Turns the interventions of one month grid into calendar cells and follows month, language and
 * day changes. setMonth swaps the watched provider range, and each change of that range leads to
 * rebuildCells, which fills the grid and its view form together. daySheet reads the same stored
 * grid, so a day's sheet lists what its cell was built from. A language change or the midnight
 * timer rebuilds from the range already held and leaves the month as it is. The getters need a
 * range, so the constructor ends by setting the first month.
 */
#include "features/technician/presentation/screens/technician_calendar_view_model.h"

#include "core/i18n/language_providers.h"
#include "core/i18n/view_dates.h"
#include "features/technician/presentation/screens/technician_intervention_lists.h"
#include "l10n/generated/app_localizations.h"

#include <QPointer>

#include <algorithm>

using namespace month_grid;

TechnicianCalendarViewModel::TechnicianCalendarViewModel(ProviderContainer &container, Localizer &localizer,
                                                         QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    // The month title and the cells contain localized text too, so a language change must announce
    // and rebuild them along with the plain texts.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        emit monthChanged();
        rebuildCells();
    });
    const QPointer<TechnicianCalendarViewModel> self(this);
    m_midnight = Clock::instance().createTimer([self] {
        if (self) {
            self->onMidnight();
        }
    });
    armMidnight();
    setMonth(Clock::instance().now().date());
}

TechnicianCalendarViewModel::~TechnicianCalendarViewModel() = default;

// The bounds come from the grid's start and end, not from the month's first and last day, so the
// loaded range matches the cells drawn.
TechnicianCalendarRange TechnicianCalendarViewModel::rangeOf(QDate month)
{
    return {gridStart(month).startOfDay(), gridEnd(month)};
}

void TechnicianCalendarViewModel::setMonth(QDate month)
{
    m_month = firstOfMonth(month);
    // The old range goes at once, so a late result for the previous month cannot reach the new
    // grid. For the same reason setMonth must not be called from that property's own changed
    // signal, as it would delete the sender.
    delete m_range;
    m_range = new ProviderProperty(m_container, technicianCalendarRangeProvider(rangeOf(m_month)), this,
                                   DefaultToVariant(), errorWithDetailText(m_localizer));
    connect(m_range, &ProviderProperty::changed, this, &TechnicianCalendarViewModel::rebuildCells);
    emit monthChanged();
    // A value already present when the property was made came before the connection above, so the
    // cells are built once without waiting for a signal.
    rebuildCells();
}

AppDates TechnicianCalendarViewModel::dates() const
{
    return viewDates(m_localizer);
}

QString TechnicianCalendarViewModel::title() const
{
    return m_localizer.catalogue().techCalendarTitle();
}

QString TechnicianCalendarViewModel::todayText() const
{
    return m_localizer.catalogue().sectionToday();
}

QString TechnicianCalendarViewModel::readOnlyText() const
{
    return m_localizer.catalogue().techCalendarReadOnly();
}

QStringList TechnicianCalendarViewModel::weekdays() const
{
    return dates().weekdayShortFromMonday();
}

QString TechnicianCalendarViewModel::monthTitle() const
{
    return dates().monthYear(m_month.startOfDay());
}

// True only while there is nothing to show: a reload that still holds a value or an error does not
// count as loading.
bool TechnicianCalendarViewModel::loading() const
{
    return m_range->loading() && !m_range->hasValue() && !m_range->hasError();
}

QString TechnicianCalendarViewModel::errorText() const
{
    return m_range->hasError() ? m_range->error() : QString();
}

void TechnicianCalendarViewModel::rebuildCells()
{
    const AppLocalizations &t = m_localizer.catalogue();
    // The grid's present moment, taken once for the whole grid.
    const QDate today = Clock::instance().now().toLocalTime().date();
    // After an error the grid is still built, but without interventions, even if an older value
    // exists. A variant that holds no such list, as before the first value, also converts to an
    // empty list.
    const QList<Intervention> interventions =
        m_range->hasError() ? QList<Intervention>() : m_range->value().value<QList<Intervention>>();
    m_grid = monthCells(m_month, today, interventions);
    m_cells = cellsForView(m_grid, dates(), [&t](int hidden) { return t.techCalendarMore(hidden); });
    emit cellsChanged();
}

// Stepping starts from the first of the month, so no day is clipped: 1 January leads to 1
// February, and 1 January minus one month to 1 December of the year before.
void TechnicianCalendarViewModel::previousMonth()
{
    setMonth(m_month.addMonths(-1));
}

void TechnicianCalendarViewModel::nextMonth()
{
    setMonth(m_month.addMonths(1));
}

// This goes through setMonth even when the current month is already shown, so the range property
// is made anew.
void TechnicianCalendarViewModel::showToday()
{
    setMonth(Clock::instance().now().toLocalTime().date());
}

bool TechnicianCalendarViewModel::narrowCell(qreal width)
{
    return month_grid::isNarrowCell(width);
}

int TechnicianCalendarViewModel::chipsShown(qreal width, qreal room, qreal chipStep, qreal moreHeight,
                                            int count)
{
    // The namespace must be named here: a bare chipsShown would find this member and call itself.
    // The same holds for its two neighbours.
    return month_grid::chipsShown(width, room, chipStep, moreHeight, count);
}

QString TechnicianCalendarViewModel::narrowChipText(const QString &client, const QFont &font, qreal width,
                                                    qreal height)
{
    return month_grid::narrowChipText(client, font, width, height);
}

// The day is ISO text such as "2024-03-05". Text that does not parse gives an empty title, and a
// valid day outside the stored grid gives its title with no rows; emptyText is supplied in every
// case.
QVariantMap TechnicianCalendarViewModel::daySheet(const QString &day) const
{
    const QDate date = QDate::fromString(day, Qt::ISODate);
    const AppDates appDates = dates();
    QVariantList rows;
    const auto cell = std::find_if(m_grid.begin(), m_grid.end(), [&](const DayCell &c) { return c.date == date; });
    if (cell != m_grid.end()) {
        for (const Intervention &intervention : cell->interventions) {
            rows.append(QVariantMap{
                {QStringLiteral("id"), intervention.id},
                {QStringLiteral("client"), intervention.clientName},
                {QStringLiteral("time"), intervention.scheduledAt ? appDates.time(*intervention.scheduledAt)
                                                                  : QStringLiteral("--:--")}});
        }
    }
    return QVariantMap{{QStringLiteral("title"), date.isValid() ? appDates.fullDate(date.startOfDay()) : QString()},
                       {QStringLiteral("rows"), rows},
                       {QStringLiteral("emptyText"), m_localizer.catalogue().techCalendarDayEmpty()}};
}

void TechnicianCalendarViewModel::openIntervention(qint64 interventionId)
{
    emit navigationRequested(interventionLocation(interventionId));
}

void TechnicianCalendarViewModel::armMidnight()
{
    const QDateTime now = Clock::instance().now();
    // The next local day's start is computed from the date, not by adding 24 hours, because a day
    // with a clock change is shorter or longer. At 23:59:30 the timer gets 30000 ms.
    m_nextMidnight = now.toLocalTime().date().addDays(1).startOfDay();
    m_midnight->start(std::max<qint64>(now.msecsTo(m_nextMidnight), 0));
}

void TechnicianCalendarViewModel::onMidnight()
{
    // A timer that fires early is armed again for the rest of the day.
    if (Clock::instance().now() >= m_nextMidnight) {
        // This moves the today mark but keeps the month being viewed. The comparison must come
        // before armMidnight, which overwrites m_nextMidnight with the following one.
        rebuildCells();
    }
    armMidnight();
}
