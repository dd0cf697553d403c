/*
 * Keeps the working copy of one intervention while its dialog is open. The setters change only the
 * working date-time and technician index; the notes stay in QML until save receives them. Save and
 * delete build their repository task from this state and give it to runDialogWrite with callbacks
 * for the busy flag and for finished. The stored intervention is never altered here, and the
 * reminder gets a copy with the working time.
 */
#include "features/office/presentation/widgets/event_detail_dialog_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/labels.h"
#include "features/office/presentation/providers/office_repository_providers.h"
#include "features/office/presentation/widgets/whatsapp_composer.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/dialog_write.h"

EventDetailDialogModel::EventDetailDialogModel(ProviderContainer &container, Localizer &localizer,
                                               Intervention intervention, QStringList activeTechnicians,
                                               QDateTime now, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_intervention(std::move(intervention))
{
    const AppLocalizations &t = localizer.catalogue();
    // An unscheduled intervention starts at `now`, and saving writes that time even if the user
    // left it alone.
    m_scheduledAt = m_intervention.scheduledAt.value_or(now);
    // m_values and m_labels are filled in step, so one index serves both. Index 0 is the
    // unassigned choice, which has no value.
    m_values.append(std::nullopt);
    m_labels.append(t.commonUnassigned());
    for (const QString &name : activeTechnicians) {
        m_values.append(name);
        m_labels.append(name);
    }
    if (const std::optional<QString> &stored = m_intervention.assignedTechnician) {
        // The + 1 skips the unassigned entry, and turns indexOf's -1 into 0 for a name that is not
        // active. With A and B active, a stored B gives 1 + 1 = 2; a stored C gives 0 and is
        // appended at index 3.
        m_technicianIndex = static_cast<int>(activeTechnicians.indexOf(*stored)) + 1;
        if (m_technicianIndex == 0) {
            m_values.append(*stored);
            m_labels.append(t.scheduleInactiveTechnician(*stored));
            m_technicianIndex = static_cast<int>(m_values.size()) - 1;
        }
    }
    m_approvalText = t.scheduleApprovalStatus(approvalStatusLabel(t, m_intervention.approvalStatus));
    m_texts = {{QStringLiteral("dateTime"), t.scheduleDateTime()},
               {QStringLiteral("technician"), t.campaignAssignedTechnician()},
               {QStringLiteral("notes"), t.scheduleOperationalNotes()},
               {QStringLiteral("delete"), t.commonDelete()},
               {QStringLiteral("cancel"), t.commonCancel()},
               {QStringLiteral("save"), t.commonSave()},
               {QStringLiteral("deleteTitle"), t.scheduleDeleteTitle()},
               {QStringLiteral("deleteBody"), t.scheduleDeleteBody(m_intervention.clientName)},
               {QStringLiteral("whatsappReminder"), t.whatsappReminderAction()}};
}

Intervention EventDetailDialogModel::reminderIntervention() const
{
    return m_intervention.copyWith(std::optional<QDateTime>(m_scheduledAt));
}

void EventDetailDialogModel::sendWhatsAppReminder(QQuickItem *context)
{
    UncaughtErrors::runDetached(
        sendInterventionWhatsAppReminder(context, m_container, m_localizer, reminderIntervention()));
}

void EventDetailDialogModel::setScheduledAt(const QDateTime &value)
{
    // An invalid date-time is ignored, so the last valid one stays.
    if (value.isValid() && value != m_scheduledAt) {
        m_scheduledAt = value;
        emit changed();
    }
}

void EventDetailDialogModel::setTechnicianIndex(int index)
{
    // Only indexes inside m_values are accepted, because saveOptions uses the index unchecked.
    if (index >= 0 && index < m_values.size() && index != m_technicianIndex) {
        m_technicianIndex = index;
        emit changed();
    }
}

InterventionRescheduleOptions EventDetailDialogModel::saveOptions(const QString &notes) const
{
    const QString trimmed = notes.trimmed();
    InterventionRescheduleOptions options;
    options.assignedTechnician = m_values[m_technicianIndex];
    // Each clear flag is set exactly when its value is absent, so an emptied field is passed on as
    // a clearing. Notes of blanks alone count as empty.
    options.clearAssignedTechnician = !options.assignedTechnician.has_value();
    if (!trimmed.isEmpty()) {
        options.officeNotes = trimmed;
    }
    options.clearOfficeNotes = trimmed.isEmpty();
    return options;
}

void EventDetailDialogModel::save(const QString &notes)
{
    // Tested before the repository is called, so a second press creates no second task.
    if (m_busy) {
        return;
    }
    runDialogWrite(
        this,
        m_container.read(officeInterventionRepositoryProvider)
            ->reschedule(m_intervention.id, m_scheduledAt, saveOptions(notes)),
        [this](bool busy) { setBusy(busy); }, [this] { emit finished(); });
}

void EventDetailDialogModel::deleteIntervention()
{
    if (m_busy) {
        return;
    }
    runDialogWrite(
        this, m_container.read(officeInterventionRepositoryProvider)->deleteIntervention(m_intervention.id),
        [this](bool busy) { setBusy(busy); }, [this] { emit finished(); });
}

void EventDetailDialogModel::setBusy(bool busy)
{
    m_busy = busy;
    // Emitted even if the flag is unchanged; QML then also rereads the date-time and technician
    // index, which share this signal.
    emit changed();
}
