/*
 * Keeps one month on show and watches the interventions of its grid range; a change of that range,
 * of the month or of the language rebuilds the cells that QML reads. A drop is looked up in the
 * same watched list and written through the repository without waiting. The scheduling and event
 * dialogs open from coroutines that first wait for the lists they need, then emit a signal
 * carrying a new model.
 */
#include "features/office/presentation/screens/calendar_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/providers/settled_value.h"
#include "features/office/presentation/providers/office_providers.h"
#include "features/office/presentation/screens/calendar_grid.h"
#include "features/office/presentation/widgets/day_detail_view_model.h"
#include "features/office/presentation/widgets/event_detail_dialog_model.h"
#include "features/office/presentation/widgets/schedule_intervention_dialog_model.h"
#include "features/office/presentation/widgets/schedule_texts.h"
#include "l10n/generated/app_localizations.h"
#include "platform/clock.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QVariantMap>

using namespace calendar_grid;

CalendarViewModel::CalendarViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    // The month itself stays the same here, but its title and the cells' texts depend on the
    // language, so both are announced again.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        emit monthChanged();
        rebuildCells();
    });
    // Creates m_range, which loading(), errorText() and interventions() dereference without a null
    // check.
    setMonth(Clock::instance().now().date());
}

CalendarViewModel::~CalendarViewModel() = default;

void CalendarViewModel::setMonth(QDate month)
{
    m_month = firstOfMonth(month);
    // Deleting the old property also ends its connection, so a late result for the month just left
    // cannot rebuild the cells. On the first call the pointer is null and the delete does nothing.
    delete m_range;
    m_range = new ProviderProperty(m_container, calendarRangeProvider(monthRange(m_month)), this,
                                   DefaultToVariant(), schedule_texts::errorText(m_localizer));
    connect(m_range, &ProviderProperty::changed, this, &CalendarViewModel::rebuildCells);
    emit monthChanged();
    // Shows the new month's days at once, without waiting for its interventions to load.
    rebuildCells();
}

QString CalendarViewModel::monthTitle() const
{
    return schedule_texts::datesOf(m_localizer).monthYear(m_month.startOfDay());
}

QString CalendarViewModel::todayText() const
{
    return m_localizer.catalogue().sectionToday();
}

QString CalendarViewModel::newInterventionText() const
{
    return m_localizer.catalogue().scheduleNewIntervention();
}

QString CalendarViewModel::dayDetailLabel() const
{
    return m_localizer.catalogue().scheduleDayDetail();
}

QStringList CalendarViewModel::weekdays() const
{
    return schedule_texts::datesOf(m_localizer).weekdayShortFromMonday();
}

QList<Intervention> CalendarViewModel::interventions() const
{
    // QVariant gives a default-constructed list when it holds none of this type, so the cells can
    // be built before the range has a value.
    return m_range->value().value<QList<Intervention>>();
}

void CalendarViewModel::rebuildCells()
{
    const AppLocalizations &t = m_localizer.catalogue();
    m_cells = cellsForView(monthCells(m_month, Clock::instance().now().date(), interventions()),
                           schedule_texts::datesOf(m_localizer),
                           [&t](int hidden) { return t.techCalendarMore(hidden); });
    // Emitted even when the cells come out the same, because loading and errorText announce their
    // changes through this signal too.
    emit cellsChanged();
}

bool CalendarViewModel::loading() const
{
    // A reload that still has a value to show does not count as loading.
    return m_range->loading() && !m_range->hasValue();
}

QString CalendarViewModel::errorText() const
{
    return m_range->hasError() ? m_range->error() : QString();
}

void CalendarViewModel::previousMonth()
{
    // m_month is always a first of the month, so addMonths never has to shorten the day, as it
    // would from 31 March to February.
    setMonth(m_month.addMonths(-1));
}

void CalendarViewModel::nextMonth()
{
    setMonth(m_month.addMonths(1));
}

void CalendarViewModel::showToday()
{
    setMonth(Clock::instance().now().date());
}

bool CalendarViewModel::narrowCell(qreal width)
{
    return month_grid::isNarrowCell(width);
}

QString CalendarViewModel::narrowChipText(const QString &client, const QFont &font, qreal width, qreal height)
{
    return month_grid::narrowChipText(client, font, width, height);
}

bool CalendarViewModel::rescheduleToDay(qint64 interventionId, const QString &day)
{
    // The local copy keeps the iterator valid for the rest of the method. It covers the whole
    // grid, so days of the neighbouring months can be dragged from as well.
    const QList<Intervention> shown = interventions();
    const auto found = std::find_if(shown.begin(), shown.end(), [interventionId](const Intervention &i) {
        return i.id == interventionId;
    });
    if (found == shown.end()) {
        return false;
    }
    // Text that is not an ISO date parses to an invalid QDate, which rescheduledTo answers with no
    // time.
    const std::optional<QDateTime> moved = rescheduledTo(*found, QDate::fromString(day, Qt::ISODate));
    if (!moved) {
        return false;
    }
    // The write is started but not awaited: true means that a move was requested, not that it has
    // been stored.
    UncaughtErrors::runDetached(
        m_container.read(officeInterventionRepositoryProvider)->reschedule(found->id, *moved));
    return true;
}

void CalendarViewModel::newIntervention()
{
    UncaughtErrors::runDetached(openCreateDialog(nextFullHour(Clock::instance().now())));
}

void CalendarViewModel::showMonthDayDetailDialog(const QString &day)
{
    const QDate date = QDate::fromString(day, Qt::ISODate);
    if (date.isValid()) {
        emit dayDetailRequested(new DayDetailViewModel(m_container, m_localizer, this, date, this));
    }
}

QCoro::Task<> CalendarViewModel::openCreateDialog(QDateTime initialScheduledAt)
{
    // Hands over to a static coroutine that holds a QPointer, since a member coroutine would keep
    // a plain this across its waits.
    return runOpenCreateDialog(this, m_container, std::move(initialScheduledAt));
}

QCoro::Task<> CalendarViewModel::showEventDetailDialog(Intervention intervention)
{
    return runOpenEventDialog(this, m_container, std::move(intervention));
}

QCoro::Task<> CalendarViewModel::runOpenCreateDialog(QPointer<CalendarViewModel> self,
                                                     ProviderContainer &container,
                                                     QDateTime initialScheduledAt)
{
    const AsyncValue<QList<Client>> clients = co_await settledValue(container, clientsProvider, self.data());
    const AsyncValue<QStringList> technicians =
        co_await settledValue(container, activeTechnicianNamesProvider, self.data());
    // The view model may be destroyed during either wait, which leaves the pointer null. Nothing
    // suspends after this check, so it holds to the end.
    if (!self) {
        co_return;
    }
    // A list that failed to load fails the opening, as its first read would.
    const QList<Client> clientList = clients.value();
    const QStringList technicianNames = technicians.value();
    // Only a missing client stops the dialog; an empty technician list still opens it.
    if (clientList.isEmpty()) {
        showAppSnackBar(self->m_localizer.catalogue().scheduleAddClientFirst());
        co_return;
    }
    emit self->createDialogRequested(new ScheduleInterventionDialogModel(
        container, self->m_localizer, clientList, technicianNames, initialScheduledAt, self.data()));
}

QCoro::Task<> CalendarViewModel::runOpenEventDialog(QPointer<CalendarViewModel> self,
                                                    ProviderContainer &container, Intervention intervention)
{
    const AsyncValue<QStringList> technicians =
        co_await settledValue(container, activeTechnicianNamesProvider, self.data());
    if (!self) {
        co_return;
    }
    const QStringList technicianNames = technicians.value();
    // The clock is read after the wait, so the model gets the time of opening, not the time of the
    // request. The intervention is the copy passed in and is not read again.
    emit self->eventDialogRequested(new EventDetailDialogModel(container, self->m_localizer,
                                                               std::move(intervention), technicianNames,
                                                               Clock::instance().now(), self.data()));
}
