// Backs TicketMessageList, the thread of one ticket as one viewer sees it:
// the messages oldest first, each with its sender's label and whether it is
// the viewer's own (shown on the right in navy) or the other side's.
// Embeddable: the office's ticket page and the client's build one each with
// their own viewer.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class TicketMessageListModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the ticket page's view model")

    // A list of {id, own, senderLabel, text}, oldest first; error is
    // commonErrorWithDetail.
    Q_PROPERTY(ProviderProperty *messages READ messages CONSTANT)
    Q_PROPERTY(QString noMessagesText READ noMessagesText NOTIFY textsChanged)

public:
    // The container and the localizer must outlive the model.
    TicketMessageListModel(ProviderContainer &container, Localizer &localizer, qint64 ticketId,
                           TicketMessageSender viewer, QObject *parent = nullptr);

    ProviderProperty *messages() const { return m_messages; }
    QString noMessagesText() const;

signals:
    void textsChanged();

private:
    Localizer &m_localizer;
    ProviderProperty *m_messages;
};
