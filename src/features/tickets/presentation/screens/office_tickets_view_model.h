// Backs OfficeTicketsScreen, the office's tickets section: the company's
// tickets, open ones first, each with its client (or the client's number
// when the client is not among the company's), its status label and colour;
// and the view models of the ticket pages it opens.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class OfficeTicketDetailViewModel;

class OfficeTicketsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office shell")

    // A list of {id, title, clientText, statusLabel, statusColor}; error is
    // commonErrorWithDetail.
    Q_PROPERTY(ProviderProperty *tickets READ tickets CONSTANT)
    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)

public:
    // The container and the localizer must outlive the view model.
    OfficeTicketsViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    ProviderProperty *tickets() const { return m_tickets; }
    QString titleText() const;
    QString emptyText() const;

    // The view model of the page of a ticket, owned by that page.
    Q_INVOKABLE OfficeTicketDetailViewModel *createDetailViewModel(QObject *page, qint64 ticketId);

signals:
    void textsChanged();

private:
    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_tickets;
};
