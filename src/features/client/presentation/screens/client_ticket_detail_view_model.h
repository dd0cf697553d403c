// Backs ClientTicketDetailScreen, one ticket as its client sees it: the
// title (ticketTitle while no row is at hand), the description, the status
// chip, the close button while the ticket is not closed (whatever
// readOnly), and the thread and composer as the client. The composer is
// enabled only while the portal is not read-only and the ticket is not
// closed; its lock strip then says why (ticketReadOnlyHint before
// ticketClosedHint). Everything follows the watched ticket.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/tickets/ticket_message_input_model.h"
#include "shared/tickets/ticket_message_list_model.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ClientTicketDetailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the client's support page")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY changed)
    // "loading", "error", "notFound" or "shown".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(bool closeShown READ closeShown NOTIFY changed)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly NOTIFY changed)
    Q_PROPERTY(TicketMessageListModel *messageList READ messageList CONSTANT)
    Q_PROPERTY(TicketMessageInputModel *messageInput READ messageInput CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    ClientTicketDetailViewModel(ProviderContainer &container, Localizer &localizer, qint64 ticketId,
                                bool readOnly, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString state() const;
    QString errorText() const { return m_ticket->error(); }
    QString titleText() const;
    QString description() const;
    QString statusLabel() const;
    QColor statusColor() const;
    bool closeShown() const;
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    TicketMessageListModel *messageList() const { return m_messageList; }
    TicketMessageInputModel *messageInput() const { return m_messageInput; }

    // The close button: the status becomes closed at once, without a
    // confirmation.
    Q_INVOKABLE void close();

signals:
    void changed();

private:
    std::optional<Ticket> current() const;
    void refresh();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    qint64 m_ticketId;
    bool m_readOnly;
    ProviderProperty *m_ticket;
    TicketMessageListModel *m_messageList;
    TicketMessageInputModel *m_messageInput;
};
