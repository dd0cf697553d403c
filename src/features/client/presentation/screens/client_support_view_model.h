// Backs ClientSupportScreen, the client's support tickets: the client's
// tickets newest first with their status badges, the new-ticket dialog's
// check and write, and the view models of the ticket pages it opens. While
// the portal is read-only no ticket can be opened (the button is disabled
// and a submission is refused).
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "features/client/presentation/screens/client_ticket_detail_view_model.h"
#include "shared/models/keyed_list_model.h"

// The subject and description of a new ticket, both trimmed.
struct NewTicketFields {
    QString subject;
    QString description;
};

class ClientSupportViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the client portal")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY changed)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Rows keyed by id: {id, title, description, statusLabel, statusColor},
    // newest first.
    Q_PROPERTY(KeyedListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly NOTIFY changed)

public:
    // The container and the localizer must outlive the view model.
    ClientSupportViewModel(ProviderContainer &container, Localizer &localizer, qint64 clientId, bool readOnly,
                           QObject *parent = nullptr);

    // Both fields trimmed, or none when either is then empty.
    static std::optional<NewTicketFields> newTicketFields(const QString &subject, const QString &description);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString state() const;
    QString errorText() const { return m_tickets->error(); }
    KeyedListModel *rows() const { return m_rows; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // The confirmed new-ticket dialog: stores the ticket when both fields
    // hold text (a failed store reaches the uncaught-error hook); true when
    // a ticket is being stored.
    Q_INVOKABLE bool submitNewTicket(const QString &subject, const QString &description);
    // The view model of the page of a ticket, owned by that page.
    Q_INVOKABLE ClientTicketDetailViewModel *createDetailViewModel(QObject *page, qint64 ticketId);

signals:
    void changed();

private:
    void rebuild();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    qint64 m_clientId;
    bool m_readOnly;
    ProviderProperty *m_tickets;
    KeyedListModel *m_rows =
        new KeyedListModel({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("description"),
                            QStringLiteral("statusLabel"), QStringLiteral("statusColor")},
                           QStringLiteral("id"), this);
};
