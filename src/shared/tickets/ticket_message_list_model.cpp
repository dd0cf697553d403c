/*
 * Turns the watched messages of one ticket into a list of maps that a view can show as rows. The
 * constructor sets up the whole path: a ProviderProperty watches the ticket's messages and passes
 * each list through a converter, which marks the viewer's own messages and labels the sender.
 */
#include "shared/tickets/ticket_message_list_model.h"

#include "core/i18n/labels.h"
#include "core/tickets/ticket_providers.h"
#include "l10n/generated/app_localizations.h"
#include "shared/tickets/ticket_view_support.h"

#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

TicketMessageListModel::TicketMessageListModel(ProviderContainer &container, Localizer &localizer,
                                               qint64 ticketId, TicketMessageSender viewer, QObject *parent)
    : QObject(parent), m_localizer(localizer)
{
    // The converter keeps a guarded pointer instead of a reference, so rows converted after the
    // localizer is gone get an empty label.
    const QPointer<Localizer> texts(&localizer);
    const auto rows = [texts, viewer](const QList<TicketMessage> &messages) {
        QVariantList list;
        list.reserve(messages.size());
        for (const TicketMessage &message : messages) {
            list.append(QVariantMap{
                {QStringLiteral("id"), message.id},
                {QStringLiteral("own"), message.sender == viewer},
                {QStringLiteral("senderLabel"),
                 texts ? ticketSenderLabel(texts->catalogue(), message.sender) : QString()},
                {QStringLiteral("text"), message.message},
            });
        }
        return QVariant(list);
    };
    m_messages = new ProviderProperty(container, ticketMessagesProvider(ticketId), this, rows,
                                      ticketStreamErrorText(localizer));
    connect(&m_localizer, &Localizer::languageChanged, this, &TicketMessageListModel::textsChanged);
}

QString TicketMessageListModel::noMessagesText() const
{
    return m_localizer.catalogue().ticketNoMessages();
}
