/*
 * One ticket is offered to its page through three children made for the same id: the watched
 * ticket as a map, the message list and the composer, the last two on the office's side. A picked
 * status goes to the repository as a detached write and is not applied here, so the page changes
 * only when the ticket provider gives a new value. Texts are looked up at each read and announced
 * again when the language changes.
 */
#include "features/tickets/presentation/screens/office_ticket_detail_view_model.h"

#include "core/database/sql/enum_traits.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/labels.h"
#include "core/tickets/ticket_providers.h"
#include "l10n/generated/app_localizations.h"
#include "shared/tickets/ticket_view_support.h"

#include <QtQml/qqmlextensionplugin.h>

// The thread and composer the ticket page embeds.
Q_IMPORT_QML_PLUGIN(Vantoro_TicketThreadPlugin)

#include <QVariantMap>

namespace {

// The null QVariant for a missing ticket matters: titleText tests isNull, which an empty map would
// not satisfy.
QVariant ticketMap(const std::optional<Ticket> &ticket)
{
    if (!ticket) {
        return QVariant();
    }
    return QVariantMap{
        {QStringLiteral("id"), ticket->id},
        {QStringLiteral("title"), ticket->title},
        {QStringLiteral("description"), ticket->description},
        {QStringLiteral("statusIndex"), static_cast<int>(ticket->status)},
    };
}

// The coroutine owns its share of the repository, so the write can finish after the page's view
// model is gone.
QCoro::Task<> writeStatus(std::shared_ptr<TicketRepository> repository, qint64 ticketId, TicketStatus status)
{
    co_await repository->updateStatus(ticketId, status);
}

} // namespace

OfficeTicketDetailViewModel::OfficeTicketDetailViewModel(ProviderContainer &container, Localizer &localizer,
                                                         qint64 ticketId, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_ticketId(ticketId),
      m_ticket(new ProviderProperty(container, ticketProvider(ticketId), this, ticketMap,
                                    ticketStreamErrorText(localizer))),
      m_messageList(new TicketMessageListModel(container, localizer, ticketId, TicketMessageSender::office, this)),
      m_messageInput(new TicketMessageInputModel(container, localizer, ticketId, TicketMessageSender::office, true,
                                                 std::nullopt, this))
{
    connect(m_ticket, &ProviderProperty::changed, this, &OfficeTicketDetailViewModel::titleTextChanged);
    connect(&m_localizer, &Localizer::languageChanged, this, &OfficeTicketDetailViewModel::textsChanged);
    // The title has two sources: the ticket, and the catalogue while there is no ticket.
    connect(&m_localizer, &Localizer::languageChanged, this, &OfficeTicketDetailViewModel::titleTextChanged);
}

QString OfficeTicketDetailViewModel::titleText() const
{
    const QVariant ticket = m_ticket->value();
    return ticket.isNull() ? m_localizer.catalogue().ticketTitle()
                           : ticket.toMap().value(QStringLiteral("title")).toString();
}

QString OfficeTicketDetailViewModel::notFoundText() const
{
    return m_localizer.catalogue().ticketNotFound();
}

// A label's position is the index pickStatus takes, so both must walk enumValues in the same
// order.
QStringList OfficeTicketDetailViewModel::statusLabels() const
{
    QStringList labels;
    for (const TicketStatus status : enumValues<TicketStatus>()) {
        labels.append(ticketStatusLabel(m_localizer.catalogue(), status));
    }
    return labels;
}

void OfficeTicketDetailViewModel::pickStatus(int index)
{
    const QList<TicketStatus> statuses = enumValues<TicketStatus>();
    // With three statuses 0 to 2 are written; -1, no selection, is ignored.
    if (index < 0 || index >= statuses.size()) {
        return;
    }
    // Not compared with the current status: picking it again writes it again.
    UncaughtErrors::runDetached(writeStatus(m_container.read(ticketRepositoryProvider), m_ticketId, statuses[index]));
}
