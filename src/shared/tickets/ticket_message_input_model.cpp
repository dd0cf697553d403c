/*
 * Holds the draft of a ticket message and stores it through the ticket repository. send() checks
 * the state and hands a trimmed copy to the detached coroutine runSend, which reports back through
 * setSending and setText if the model still exists. The setters signal only real changes, so a
 * binding that writes back the same value causes no loop.
 */
#include "shared/tickets/ticket_message_input_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/tickets/ticket_providers.h"
#include "l10n/generated/app_localizations.h"

TicketMessageInputModel::TicketMessageInputModel(ProviderContainer &container, Localizer &localizer,
                                                 qint64 ticketId, TicketMessageSender sender, bool enabled,
                                                 std::optional<QString> disabledHint, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_ticketId(ticketId), m_sender(sender),
      m_enabled(enabled), m_disabledHint(std::move(disabledHint))
{
    connect(&m_localizer, &Localizer::languageChanged, this, &TicketMessageInputModel::textsChanged);
}

void TicketMessageInputModel::setText(const QString &text)
{
    if (m_text != text) {
        m_text = text;
        emit textChanged();
    }
}

void TicketMessageInputModel::setEnabled(bool enabled)
{
    if (m_enabled != enabled) {
        m_enabled = enabled;
        emit enabledChanged();
    }
}

QString TicketMessageInputModel::hintText() const
{
    return m_localizer.catalogue().ticketWriteMessage();
}

QString TicketMessageInputModel::disabledText() const
{
    return m_disabledHint ? *m_disabledHint : m_localizer.catalogue().ticketCannotSend();
}

// nullopt brings back the localized default. The hint shares textsChanged with the translated
// texts, so the view reads them all again.
void TicketMessageInputModel::setDisabledHint(std::optional<QString> hint)
{
    if (m_disabledHint != hint) {
        m_disabledHint = std::move(hint);
        emit textsChanged();
    }
}

void TicketMessageInputModel::send()
{
    const QString trimmed = m_text.trimmed();
    if (!m_enabled || m_sending || trimmed.isEmpty()) {
        return;
    }
    // Raised before the coroutine starts, since that may finish without suspending and lower the
    // flag itself.
    setSending(true);
    UncaughtErrors::runDetached(runSend(this, m_container, m_sender, trimmed, m_ticketId));
}

// Static, with its values copied into the frame, because the model can be destroyed during the
// await. After it, the model is reached only through self.
QCoro::Task<> TicketMessageInputModel::runSend(QPointer<TicketMessageInputModel> self,
                                               ProviderContainer &container, TicketMessageSender sender,
                                               QString text, qint64 ticketId)
{
    // The shared pointer keeps the repository alive until the store has ended.
    const std::shared_ptr<TicketRepository> repository = container.read(ticketRepositoryProvider);
    std::exception_ptr failure;
    try {
        co_await repository->sendMessage(sender, text, ticketId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        self->setSending(false);
        if (!failure) {
            self->setText(QString());
        }
    }
    // Rethrown last, so that the model can be sent from again before the error leaves for
    // runDetached. This also happens when the model is gone, so the failure is not lost.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TicketMessageInputModel::setSending(bool sending)
{
    if (m_sending != sending) {
        m_sending = sending;
        emit sendingChanged();
    }
}
