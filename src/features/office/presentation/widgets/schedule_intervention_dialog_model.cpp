/*
 * Holds the choices of the scheduling form as two list indexes and a date, and turns them into one
 * write. The setters drop values out of range, so the indexes can be used on the lists, which stay
 * fixed after construction. plan looks up the chosen client and technician and hands the
 * repository's write to runDialogWrite, whose callbacks drive busy and finished. The texts are
 * taken from the catalogue once, in the constructor, and do not follow a later change of language.
 */
#include "features/office/presentation/widgets/schedule_intervention_dialog_model.h"

#include "core/session/session_providers.h"
#include "core/utils/optional_text.h"
#include "features/office/presentation/providers/office_repository_providers.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/dialog_write.h"

namespace {

// The write of plan; the new id is not needed here.
QCoro::Task<> scheduled(QCoro::Task<qint64> write)
{
    // The task is taken by value, so this coroutine owns it for as long as the write runs.
    co_await std::move(write);
}

} // namespace

ScheduleInterventionDialogModel::ScheduleInterventionDialogModel(ProviderContainer &container, Localizer &localizer,
                                                                 QList<Client> clients,
                                                                 QStringList activeTechnicians,
                                                                 QDateTime initialScheduledAt, QObject *parent)
    : QObject(parent), m_container(container), m_clients(std::move(clients)),
      m_technicians(std::move(activeTechnicians)), m_scheduledAt(std::move(initialScheduledAt))
{
    const AppLocalizations &t = localizer.catalogue();
    m_unassigned = t.commonUnassigned();
    m_texts = {{QStringLiteral("title"), t.scheduleNewIntervention()},
               {QStringLiteral("client"), t.pdfClient()},
               {QStringLiteral("dateTime"), t.scheduleDateTime()},
               {QStringLiteral("technician"), t.campaignAssignedTechnician()},
               {QStringLiteral("notes"), t.scheduleOperationalNotes()},
               {QStringLiteral("qrRequired"), t.scheduleQrRequired()},
               {QStringLiteral("cancel"), t.commonCancel()},
               {QStringLiteral("plan"), t.schedulePlan()}};
}

QStringList ScheduleInterventionDialogModel::clientNames() const
{
    QStringList names;
    for (const Client &client : m_clients) {
        names.append(client.name);
    }
    return names;
}

void ScheduleInterventionDialogModel::setClientIndex(int index)
{
    // Ignores -1, which a combo box reports when nothing is selected, so the last valid choice
    // stays.
    if (index >= 0 && index < m_clients.size() && index != m_clientIndex) {
        m_clientIndex = index;
        emit changed();
    }
}

bool ScheduleInterventionDialogModel::qrRequired() const
{
    // The check covers an empty list, where index 0 has no client.
    return m_clientIndex < m_clients.size() && m_clients[m_clientIndex].qrCodeRequired;
}

void ScheduleInterventionDialogModel::setScheduledAt(const QDateTime &value)
{
    // QDateTime compares moments, so the same moment given in another time zone is no change.
    if (value.isValid() && value != m_scheduledAt) {
        m_scheduledAt = value;
        emit changed();
    }
}

QStringList ScheduleInterventionDialogModel::technicianOptions() const
{
    // The unassigned entry comes first and shifts the technicians by one place.
    return QStringList{m_unassigned} + m_technicians;
}

void ScheduleInterventionDialogModel::setTechnicianIndex(int index)
{
    // The upper bound is included because of that extra entry: with 3 technicians the indexes run
    // from 0 to 3.
    if (index >= 0 && index <= m_technicians.size() && index != m_technicianIndex) {
        m_technicianIndex = index;
        emit changed();
    }
}

std::optional<QString> ScheduleInterventionDialogModel::technician() const
{
    if (m_technicianIndex <= 0) {
        return std::nullopt;
    }
    // Option 1 is the first technician, at position 0 of the list.
    return m_technicians[m_technicianIndex - 1];
}

void ScheduleInterventionDialogModel::plan(const QString &notes)
{
    // Without a client there is nothing to look up below, so the call ends here.
    if (m_busy || m_clients.isEmpty()) {
        return;
    }
    const std::shared_ptr<OfficeInterventionRepository> repository =
        m_container.read(officeInterventionRepositoryProvider);
    runDialogWrite(
        this,
        scheduled(repository->scheduleIntervention(m_clients[m_clientIndex].id,
                                                   m_container.read(currentCompanyCodeProvider),
                                                   trimmedOrNone(notes), m_scheduledAt, technician())),
        [this](bool busy) {
            // This flag is what the guard at the top of plan checks, so it must follow the write's
            // start and end.
            m_busy = busy;
            emit changed();
        },
        [this] { emit finished(); });
}
