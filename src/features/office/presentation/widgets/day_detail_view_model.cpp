/*
 * Presents one day's interventions as tiles and starts the actions on them. A provider property
 * created in the constructor supplies the rows; its change signal is passed on, so that QML reads
 * tiles, loading and errorText again. Actions receive only an id and look the row up in the
 * current rows, so an id that has left the day starts nothing. Repository and dialog work runs
 * detached, and nothing here waits for it. The easing functions at the end hold no state.
 */
#include "features/office/presentation/widgets/day_detail_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "features/office/presentation/providers/office_providers.h"
#include "features/office/presentation/screens/calendar_grid.h"
#include "features/office/presentation/screens/calendar_view_model.h"
#include "features/office/presentation/widgets/schedule_texts.h"
#include "features/office/presentation/widgets/whatsapp_composer.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/month_grid.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>
#include <numbers>

DayDetailViewModel::DayDetailViewModel(ProviderContainer &container, Localizer &localizer,
                                       CalendarViewModel *calendar, QDate day, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_calendar(calendar), m_day(day)
{
    const AppLocalizations &t = localizer.catalogue();
    m_title = schedule_texts::datesOf(localizer).fullDate(day.startOfDay());
    // Title and texts are read from the catalogue once, here, and exposed as CONSTANT properties,
    // so they keep the language the dialog was opened in.
    m_texts = {{QStringLiteral("nothingPlanned"), t.scheduleNothingPlanned()},
               {QStringLiteral("newOnThisDay"), t.scheduleNewOnThisDay()},
               {QStringLiteral("close"), t.commonClose()},
               {QStringLiteral("edit"), t.commonModify()},
               {QStringLiteral("delete"), t.commonDelete()},
               {QStringLiteral("deleteTitle"), t.scheduleDeleteTitle()},
               {QStringLiteral("whatsapp"), t.whatsappReminderTooltip()}};
    // The view model is the property's parent, so both go together. The other methods use m_range
    // without a null check and rely on it being set here.
    m_range = new ProviderProperty(container, calendarRangeProvider(calendar_grid::dayRange(day)), this,
                                   DefaultToVariant(), schedule_texts::errorText(localizer));
    connect(m_range, &ProviderProperty::changed, this, &DayDetailViewModel::changed);
}

QList<Intervention> DayDetailViewModel::sorted() const
{
    // A QVariant that holds no such list converts to an empty one, so without rows there are no
    // tiles.
    QList<Intervention> list = m_range->value().value<QList<Intervention>>();
    const QDateTime midnight = m_day.startOfDay();
    // A row without a time counts as midnight and so comes before the day's later ones. The sort
    // is stable: rows with equal times keep the provider's order, and tiles do not swap places
    // between two reads.
    std::stable_sort(list.begin(), list.end(), [&midnight](const Intervention &a, const Intervention &b) {
        return a.scheduledAt.value_or(midnight) < b.scheduledAt.value_or(midnight);
    });
    return list;
}

std::optional<Intervention> DayDetailViewModel::find(qint64 interventionId) const
{
    for (const Intervention &intervention : m_range->value().value<QList<Intervention>>()) {
        if (intervention.id == interventionId) {
            // Returns a copy, so callers may hand it to detached work while the rows change.
            return intervention;
        }
    }
    return std::nullopt;
}

QVariantList DayDetailViewModel::tiles() const
{
    const AppDates dates = schedule_texts::datesOf(m_localizer);
    const AppLocalizations &t = m_localizer.catalogue();
    QVariantList result;
    for (const Intervention &intervention : sorted()) {
        // Trimming only decides whether there are notes: "  " gives an empty field, while " ring
        // twice " is shown with its spaces.
        const QString notes = intervention.officeNotes.value_or(QString()).trimmed();
        const QString technician = intervention.assignedTechnician.value_or(QString());
        result.append(QVariantMap{
            {QStringLiteral("id"), intervention.id},
            {QStringLiteral("title"), schedule_texts::tileTitle(dates, intervention)},
            {QStringLiteral("technician"),
             technician.isEmpty() ? QString() : t.timelineTechnician(technician)},
            {QStringLiteral("notes"),
             notes.isEmpty() ? QString() : intervention.officeNotes.value_or(QString())},
            {QStringLiteral("color"), month_grid::approvalStatusColor(intervention.approvalStatus)}});
    }
    return result;
}

QString DayDetailViewModel::deleteBody(qint64 interventionId) const
{
    const std::optional<Intervention> intervention = find(interventionId);
    // For an id no longer among the rows the text is built with an empty client name.
    return m_localizer.catalogue().scheduleDeleteBody(intervention ? intervention->clientName : QString());
}

void DayDetailViewModel::deleteIntervention(qint64 interventionId)
{
    if (find(interventionId)) {
        UncaughtErrors::runDetached(
            m_container.read(officeInterventionRepositoryProvider)->deleteIntervention(interventionId));
    }
}

void DayDetailViewModel::sendWhatsAppReminder(QQuickItem *context, qint64 interventionId)
{
    if (const std::optional<Intervention> intervention = find(interventionId)) {
        UncaughtErrors::runDetached(
            sendInterventionWhatsAppReminder(context, m_container, m_localizer, *intervention));
    }
}

void DayDetailViewModel::openEvent(qint64 interventionId)
{
    const std::optional<Intervention> intervention = find(interventionId);
    // m_calendar is a QPointer and turns null when the calendar is destroyed before this dialog;
    // the press then does nothing.
    if (intervention && m_calendar) {
        UncaughtErrors::runDetached(m_calendar->showEventDetailDialog(*intervention));
    }
}

void DayDetailViewModel::newOnThisDay()
{
    if (m_calendar) {
        UncaughtErrors::runDetached(m_calendar->openCreateDialog(calendar_grid::morningOf(m_day)));
    }
}

namespace {

// Value at progress t of a cubic Bézier from (0, 0) to (1, 1) with control points c1 and c2.
// Progress runs along x and the result is y, so t is clamped but the result is not.
qreal onCurve(QPointF c1, QPointF c2, qreal t)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve.valueForProgress(std::clamp<qreal>(t, 0, 1));
}

} // namespace

qreal DayDetailViewModel::easeOut(qreal t)
{
    return onCurve(QPointF(0, 0), QPointF(0.58, 1), t);
}

qreal DayDetailViewModel::easeOutBack(qreal t)
{
    // The second control point lies above 1, so the value passes 1 before it returns there. At
    // 1.05, panelScale gives 0.7 + 0.3 * 1.05 = 1.015.
    return onCurve(QPointF(0.175, 0.885), QPointF(0.32, 1.275), t);
}

qreal DayDetailViewModel::panelTiltDegrees(qreal t)
{
    // The tilt starts at 0.45 radians, about 25.8 degrees, and ends at 0. While the curve is above
    // 1 it is negative: at 1.05 it is -0.05 * 25.8, about -1.3 degrees.
    return (1 - easeOutBack(t)) * 0.45 * 180 / std::numbers::pi;
}
