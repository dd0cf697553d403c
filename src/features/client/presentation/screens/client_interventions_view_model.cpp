/*
 * Follows one client's interventions and keeps two row models in step with them, one for the
 * coming and one for the past. Every change of the stream or the language runs rebuild(), which
 * refills both models and then emits changed(). Opening a report runs beside this as a detached
 * coroutine: it reads the activities, shows the preview and finally lowers the opening flag. The
 * coroutine holds guarded pointers, because the view model and the QML items may be destroyed
 * while it waits.
 */
#include "features/client/presentation/screens/client_interventions_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "core/i18n/language_providers.h"
#include "core/i18n/view_dates.h"
#include "core/providers/settled_value.h"
#include "features/client/presentation/providers/client_providers.h"
#include "features/client/presentation/screens/client_intervention_timeline.h"
#include "l10n/generated/app_localizations.h"
#include "platform/clock.h"
#include "shared/report_preview/report_preview_screen.h"
#include "shared/widgets/month_grid.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

// The report preview's module: registered wherever the history is linked.
Q_IMPORT_QML_PLUGIN(Vantoro_ReportPreviewPlugin)

namespace {

ProviderProperty::ErrorText historyErrorText(Localizer &localizer)
{
    return localizedErrorText(localizer);
}

} // namespace

// m_client is declared before m_interventions and so is initialised first. The provider argument
// must read the id from m_client, since the client parameter has been moved from by then.
ClientInterventionsViewModel::ClientInterventionsViewModel(ProviderContainer &container, Localizer &localizer,
                                                           Client client, QString companyName,
                                                           QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_client(std::move(client)),
      m_companyName(std::move(companyName)),
      m_interventions(new ProviderProperty(container, clientInterventionsProvider(m_client.id), this,
                                           DefaultToVariant(), historyErrorText(localizer)))
{
    connect(m_interventions, &ProviderProperty::changed, this, &ClientInterventionsViewModel::rebuild);
    connect(&m_localizer, &Localizer::languageChanged, this, &ClientInterventionsViewModel::rebuild);
    // Fills the rows from a value that may already be there, without waiting for a first change
    // signal.
    rebuild();
}

QString ClientInterventionsViewModel::state() const
{
    // An error wins over a value held beside it; rebuild() applies the same rule and leaves both
    // lists empty.
    if (m_interventions->hasError()) {
        return QStringLiteral("error");
    }
    if (!m_interventions->hasValue()) {
        return QStringLiteral("loading");
    }
    return m_coming->count() == 0 && m_past->count() == 0 ? QStringLiteral("empty") : QStringLiteral("list");
}

QVariantMap ClientInterventionsViewModel::rowOf(const Intervention &intervention, const QDateTime &now) const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    const AppDates dates = viewDates(m_localizer);
    // The creation time stands in for a missing schedule. The conversion comes before formatting
    // so that day and time agree: 23:30 UTC, two hours further east, shows as 01:30 of the next
    // day.
    const QDateTime shown = intervention.scheduledAt.value_or(intervention.createdAt).toLocalTime();
    // Trimming makes a name of only spaces count as unassigned.
    const QString technician = intervention.assignedTechnician.value_or(QString()).trimmed();
    return {
        {QStringLiteral("id"), intervention.id},
        {QStringLiteral("dateText"), dates.date(shown) + QStringLiteral(" · ") + dates.time(shown)},
        {QStringLiteral("technicianText"),
         technician.isEmpty() ? texts.timelineTechnicianUnassigned() : texts.timelineTechnician(technician)},
        {QStringLiteral("statusLabel"), timelineStatusLabel(texts, intervention, now)},
        {QStringLiteral("statusColor"), month_grid::approvalStatusColor(intervention.approvalStatus)},
        {QStringLiteral("offersReport"), timelineOffersReport(intervention)},
    };
}

void ClientInterventionsViewModel::rebuild()
{
    QList<QVariantMap> coming;
    QList<QVariantMap> past;
    // While loading or after an error both lists stay empty, and setting them below clears the
    // rows shown before.
    if (m_interventions->hasValue() && !m_interventions->hasError()) {
        const QDateTime now = Clock::instance().now();
        const ClientInterventionSplit split =
            splitClientInterventions(m_interventions->value().value<QList<Intervention>>(), now);
        for (const Intervention &intervention : split.coming) {
            coming.append(rowOf(intervention, now));
        }
        for (const Intervention &intervention : split.past) {
            past.append(rowOf(intervention, now));
        }
    }
    // Both models are filled before changed() is emitted, because state() tells "empty" from
    // "list" by their counts.
    m_coming->setRows(coming);
    m_past->setRows(past);
    emit changed();
}

void ClientInterventionsViewModel::setOpening(bool opening)
{
    if (m_opening != opening) {
        m_opening = opening;
        emit openingChanged();
    }
}

void ClientInterventionsViewModel::openReport(qint64 interventionId, QQuickItem *tile, QQuickItem *screen)
{
    if (m_opening) {
        return;
    }
    // The row is looked up again in the current value and its approval retested, so a press on an
    // outdated tile opens nothing.
    for (const Intervention &intervention : m_interventions->value().value<QList<Intervention>>()) {
        if (intervention.id == interventionId && timelineOffersReport(intervention)) {
            // Raised before the coroutine starts, so a second press is turned away for as long as
            // the first one waits.
            setOpening(true);
            // The intervention is passed by value: the list being looped over is a temporary, and
            // the coroutine outlives this call.
            UncaughtErrors::runDetached(runOpenReport(QPointer<ClientInterventionsViewModel>(this),
                                                      QPointer<QQuickItem>(tile),
                                                      QPointer<QQuickItem>(screen), intervention));
            return;
        }
    }
}

// Static, with self as a guarded pointer, so that resuming does not depend on the view model still
// existing. After each wait self must be tested before it is used.
QCoro::Task<> ClientInterventionsViewModel::runOpenReport(QPointer<ClientInterventionsViewModel> self,
                                                          QPointer<QQuickItem> tile,
                                                          QPointer<QQuickItem> screen,
                                                          Intervention intervention)
{
    // Taken before the first wait, while self is certainly alive.
    ProviderContainer &container = self->m_container;
    QCoro::Task<AsyncValue<QList<InterventionActivity>>> reading = settledValue(
        container, clientInterventionActivitiesProvider(intervention.id), QPointer<QObject>(tile.data()));
    const AsyncValue<QList<InterventionActivity>> activities = co_await std::move(reading);
    // With the view model gone there is no flag left to lower and no preview to open.
    if (!self) {
        co_return;
    }
    if (activities.hasError()) {
        const AppLocalizations &texts = self->m_localizer.catalogue();
        // A failed read does not return here; it goes on to the end, where the button is released
        // again. If the tile or screen has gone, the same end is reached without a message.
        showAppSnackBar(describeErrorWithDetail(texts, activities.error()));
    } else if (tile && screen && activities.hasValue()) {
        // Until the preview closes: it covers the window, and no second one
        // may open under it.
        QCoro::Task<> showing =
            showReportPreviewScreen(screen.data(), container, self->m_localizer, std::move(intervention),
                                    activities.value(), self->m_client, self->m_companyName);
        co_await std::move(showing);
    }
    // The view model may have gone while the preview was open, so self is tested once more.
    if (self) {
        self->setOpening(false);
    }
}
