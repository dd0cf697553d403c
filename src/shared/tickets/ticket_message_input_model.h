// Backs TicketMessageInput, the composer under a ticket's thread: the text
// being written, and send(), which stores the trimmed text as a message of
// this model's sender. Blank text is not sent and stays in the field. The
// field is cleared once the message is stored; a failed store keeps the
// text and reaches the uncaught-error hook. A send while the previous one
// is still being stored is ignored, so a double Enter sends one message.
// While disabled the view shows a lock strip with disabledText.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class TicketMessageInputModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the ticket page's view model")

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(QString hintText READ hintText NOTIFY textsChanged)
    // The disabled hint given, else ticketCannotSend.
    Q_PROPERTY(QString disabledText READ disabledText NOTIFY textsChanged)

public:
    // The container and the localizer must outlive the model.
    TicketMessageInputModel(ProviderContainer &container, Localizer &localizer, qint64 ticketId,
                            TicketMessageSender sender, bool enabled,
                            std::optional<QString> disabledHint = std::nullopt, QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool sending() const { return m_sending; }
    QString hintText() const;
    QString disabledText() const;
    void setDisabledHint(std::optional<QString> hint);

    // The send button and the field's Enter.
    Q_INVOKABLE void send();

signals:
    void textChanged();
    void enabledChanged();
    void sendingChanged();
    void textsChanged();

private:
    static QCoro::Task<> runSend(QPointer<TicketMessageInputModel> self, ProviderContainer &container,
                                 TicketMessageSender sender, QString text, qint64 ticketId);
    void setSending(bool sending);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    qint64 m_ticketId;
    TicketMessageSender m_sender;
    bool m_enabled;
    std::optional<QString> m_disabledHint;
    QString m_text;
    bool m_sending = false;
};
