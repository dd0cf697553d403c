// Backs OfficeTicketDetailScreen, one ticket as the office sees it: the
// title (ticketTitle while the ticket has no value), the description, the
// status drop-down, and the thread and composer as the office. Picking a
// status writes it without waiting, also when it is the current one; the
// drop-down follows the stored value through the watched ticket.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/tickets/ticket_message_input_model.h"
#include "shared/tickets/ticket_message_list_model.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class OfficeTicketDetailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tickets section's view model")

    // {id, title, description, statusIndex}, or null when no ticket has the
    // id; error is commonErrorWithDetail.
    Q_PROPERTY(ProviderProperty *ticket READ ticket CONSTANT)
    Q_PROPERTY(QString titleText READ titleText NOTIFY titleTextChanged)
    Q_PROPERTY(QString notFoundText READ notFoundText NOTIFY textsChanged)
    // The labels of open, inProgress and closed, in that order.
    Q_PROPERTY(QStringList statusLabels READ statusLabels NOTIFY textsChanged)
    Q_PROPERTY(TicketMessageListModel *messageList READ messageList CONSTANT)
    Q_PROPERTY(TicketMessageInputModel *messageInput READ messageInput CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    OfficeTicketDetailViewModel(ProviderContainer &container, Localizer &localizer, qint64 ticketId,
                                QObject *parent = nullptr);

    ProviderProperty *ticket() const { return m_ticket; }
    QString titleText() const;
    QString notFoundText() const;
    QStringList statusLabels() const;
    TicketMessageListModel *messageList() const { return m_messageList; }
    TicketMessageInputModel *messageInput() const { return m_messageInput; }
    qint64 ticketId() const { return m_ticketId; }

    // A status picked in the drop-down, by its index in statusLabels.
    Q_INVOKABLE void pickStatus(int index);

signals:
    void titleTextChanged();
    void textsChanged();

private:
    ProviderContainer &m_container;
    Localizer &m_localizer;
    qint64 m_ticketId;
    ProviderProperty *m_ticket;
    TicketMessageListModel *m_messageList;
    TicketMessageInputModel *m_messageInput;
};
