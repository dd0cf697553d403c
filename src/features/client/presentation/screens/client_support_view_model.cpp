/*
 * Feeds the support page from the watched tickets of one client. Each change of the tickets or of
 * the language runs rebuild, which replaces the rows and then emits changed, the one signal behind
 * the state, the texts and the read-only flag. New tickets take the other direction: they are
 * checked, then written through the repository in a detached task, and no row is added here by
 * hand. Open ticket pages are tied to the same changed signal for their read-only state.
 */
#include "features/client/presentation/screens/client_support_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/labels.h"
#include "core/tickets/ticket_providers.h"
#include "features/client/presentation/screens/client_ticket_detail_view_model.h"
#include "l10n/generated/app_localizations.h"
#include "shared/tickets/ticket_view_support.h"

#include <QVariantMap>

namespace {

// The parameters are taken by value because they then live in the coroutine's own frame: the write
// can finish after the view model and the dialog's strings are gone. Note that createTicket takes
// the description before the subject.
QCoro::Task<> storeTicket(std::shared_ptr<TicketRepository> repository, qint64 clientId,
                          NewTicketFields fields)
{
    co_await repository->createTicket(clientId, fields.description, fields.subject);
}

} // namespace

ClientSupportViewModel::ClientSupportViewModel(ProviderContainer &container, Localizer &localizer,
                                               qint64 clientId, bool readOnly, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_clientId(clientId),
      m_readOnly(readOnly),
      m_tickets(new ProviderProperty(container, clientTicketsProvider(clientId), this, DefaultToVariant(),
                                     ticketStreamErrorText(localizer)))
{
    connect(m_tickets, &ProviderProperty::changed, this, &ClientSupportViewModel::rebuild);
    connect(&m_localizer, &Localizer::languageChanged, this, &ClientSupportViewModel::rebuild);
    // Fills the rows from what the provider holds already; the connections above cover only later
    // changes.
    rebuild();
}

std::optional<NewTicketFields> ClientSupportViewModel::newTicketFields(const QString &subject,
                                                                       const QString &description)
{
    NewTicketFields fields{subject.trimmed(), description.trimmed()};
    // Checked after trimming, so a subject of three blanks counts as empty and gives none.
    if (fields.subject.isEmpty() || fields.description.isEmpty()) {
        return std::nullopt;
    }
    return fields;
}

QString ClientSupportViewModel::state() const
{
    // The error comes first, so it wins even if the property still holds an earlier value; rebuild
    // applies the same rule and leaves no rows then.
    if (m_tickets->hasError()) {
        return QStringLiteral("error");
    }
    if (!m_tickets->hasValue()) {
        return QStringLiteral("loading");
    }
    return m_rows->count() == 0 ? QStringLiteral("empty") : QStringLiteral("list");
}

void ClientSupportViewModel::setReadOnly(bool readOnly)
{
    // An unchanged flag emits nothing, which spares the page and each open ticket page a needless
    // update.
    if (m_readOnly != readOnly) {
        m_readOnly = readOnly;
        emit changed();
    }
}

void ClientSupportViewModel::rebuild()
{
    QList<QVariantMap> rows;
    // While loading or after an error the list stays empty, and setRows below clears what was
    // shown before.
    if (m_tickets->hasValue() && !m_tickets->hasError()) {
        const AppLocalizations &texts = m_localizer.catalogue();
        for (const Ticket &ticket : m_tickets->value().value<QList<Ticket>>()) {
            // The label and colour are worked out here, so the label is tied to the current
            // language and a language change has to rebuild the rows.
            rows.append(QVariantMap{
                {QStringLiteral("id"), ticket.id},
                {QStringLiteral("title"), ticket.title},
                {QStringLiteral("description"), ticket.description},
                {QStringLiteral("statusLabel"), ticketStatusLabel(texts, ticket.status)},
                {QStringLiteral("statusColor"), ticketStatusColor(ticket.status)},
            });
        }
    }
    // The rows must be set before changed is emitted, since state() tells "empty" from "list" by
    // their count.
    m_rows->setRows(rows);
    emit changed();
}

bool ClientSupportViewModel::submitNewTicket(const QString &subject, const QString &description)
{
    const std::optional<NewTicketFields> fields = newTicketFields(subject, description);
    if (m_readOnly || !fields) {
        return false;
    }
    // Returns without waiting for the write, so true means started, not stored.
    UncaughtErrors::runDetached(storeTicket(m_container.read(ticketRepositoryProvider), m_clientId, *fields));
    return true;
}

ClientTicketDetailViewModel *ClientSupportViewModel::createDetailViewModel(QObject *page, qint64 ticketId)
{
    // The detail is also the context of the connection below, so the connection ends when the page
    // destroys it and the lambda cannot reach a deleted object. changed fires for ticket and
    // language updates too; setReadOnly ignores those, as the flag is the same.
    auto *detail = new ClientTicketDetailViewModel(m_container, m_localizer, ticketId, m_readOnly, page);
    // The page follows the portal's read-only state while it is open.
    connect(this, &ClientSupportViewModel::changed, detail,
            [this, detail] { detail->setReadOnly(m_readOnly); });
    return detail;
}
