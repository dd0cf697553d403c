/*
 * Presents one watched ticket to its client, together with the thread and composer models, which
 * are made once and kept. The getters read the ticket through current(), so they agree on when
 * there is one. Changes of the ticket, the language or the read-only flag go through refresh,
 * which sets up the composer and then emits changed. Closing writes the new status through the
 * repository, and the page shows it once the watched ticket changes.
 */
#include "features/client/presentation/screens/client_ticket_detail_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/labels.h"
#include "core/tickets/ticket_providers.h"
#include "l10n/generated/app_localizations.h"
#include "shared/tickets/ticket_view_support.h"

#include <QtQml/qqmlextensionplugin.h>

// The thread and composer the ticket page embeds.
Q_IMPORT_QML_PLUGIN(Vantoro_TicketThreadPlugin)

namespace {

// Holds its own share of the repository, so the write does not depend on the view model staying
// alive.
QCoro::Task<> writeStatus(std::shared_ptr<TicketRepository> repository, qint64 ticketId, TicketStatus status)
{
    co_await repository->updateStatus(ticketId, status);
}

} // namespace

ClientTicketDetailViewModel::ClientTicketDetailViewModel(ProviderContainer &container, Localizer &localizer,
                                                         qint64 ticketId, bool readOnly, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_ticketId(ticketId),
      m_readOnly(readOnly),
      m_ticket(new ProviderProperty(container, ticketProvider(ticketId), this, DefaultToVariant(),
                                    ticketStreamErrorText(localizer))),
      m_messageList(
          new TicketMessageListModel(container, localizer, ticketId, TicketMessageSender::client, this)),
      m_messageInput(new TicketMessageInputModel(container, localizer, ticketId, TicketMessageSender::client,
                                                 false, std::nullopt, this))
{
    connect(m_ticket, &ProviderProperty::changed, this, &ClientTicketDetailViewModel::refresh);
    connect(&m_localizer, &Localizer::languageChanged, this, &ClientTicketDetailViewModel::refresh);
    // Sets the composer's state at once, before the ticket or the language first changes.
    refresh();
}

std::optional<Ticket> ClientTicketDetailViewModel::current() const
{
    // None covers three cases: still loading, failed, or loaded with a null value because no such
    // ticket was found. Callers that must tell them apart use state().
    if (!m_ticket->hasValue() || m_ticket->hasError() || m_ticket->value().isNull()) {
        return std::nullopt;
    }
    return m_ticket->value().value<Ticket>();
}

QString ClientTicketDetailViewModel::state() const
{
    if (m_ticket->hasError()) {
        return QStringLiteral("error");
    }
    if (!m_ticket->hasValue()) {
        return QStringLiteral("loading");
    }
    // Errors and loading are ruled out above, so a missing ticket here can only be a null value.
    return current() ? QStringLiteral("shown") : QStringLiteral("notFound");
}

QString ClientTicketDetailViewModel::titleText() const
{
    const std::optional<Ticket> ticket = current();
    // The title falls back to a general text, while the description and status label fall back to
    // an empty string and the colour to an invalid one.
    return ticket ? ticket->title : m_localizer.catalogue().ticketTitle();
}

QString ClientTicketDetailViewModel::description() const
{
    const std::optional<Ticket> ticket = current();
    return ticket ? ticket->description : QString();
}

QString ClientTicketDetailViewModel::statusLabel() const
{
    const std::optional<Ticket> ticket = current();
    return ticket ? ticketStatusLabel(m_localizer.catalogue(), ticket->status) : QString();
}

QColor ClientTicketDetailViewModel::statusColor() const
{
    const std::optional<Ticket> ticket = current();
    return ticket ? ticketStatusColor(ticket->status) : QColor();
}

bool ClientTicketDetailViewModel::closeShown() const
{
    const std::optional<Ticket> ticket = current();
    // Without a ticket the button is hidden, so it does not show while the row loads or after an
    // error.
    return ticket && ticket->status != TicketStatus::closed;
}

void ClientTicketDetailViewModel::setReadOnly(bool readOnly)
{
    if (m_readOnly != readOnly) {
        m_readOnly = readOnly;
        refresh();
    }
}

void ClientTicketDetailViewModel::refresh()
{
    const std::optional<Ticket> ticket = current();
    const bool closed = ticket && ticket->status == TicketStatus::closed;
    const AppLocalizations &texts = m_localizer.catalogue();
    // All three conditions must hold: an open ticket in a read-only portal stays locked, and so
    // does a closed ticket in a writable one.
    m_messageInput->setEnabled(ticket && !m_readOnly && !closed);
    // Read-only is tested first, so a closed ticket in a read-only portal shows
    // ticketReadOnlyHint. The hint is set on every refresh because its text depends on the
    // language.
    m_messageInput->setDisabledHint(m_readOnly ? texts.ticketReadOnlyHint() : texts.ticketClosedHint());
    emit changed();
}

void ClientTicketDetailViewModel::close()
{
    // Checked again here because the method can be called from QML at any time; with no ticket, or
    // one already closed, nothing is written.
    if (!closeShown()) {
        return;
    }
    // Nothing is changed locally, so a failed write leaves the page showing the old status.
    UncaughtErrors::runDetached(
        writeStatus(m_container.read(ticketRepositoryProvider), m_ticketId, TicketStatus::closed));
}
