/*
 * Connects the office's ticket list provider to QML. A property watches the provider and passes
 * each value through a converter that builds the rows, while the plain texts are read from the
 * localizer on every call. The same container and localizer are handed on to the detail view
 * models made here.
 */
#include "features/tickets/presentation/screens/office_tickets_view_model.h"

#include "features/tickets/presentation/providers/office_ticket_list_provider.h"
#include "features/tickets/presentation/screens/office_ticket_detail_view_model.h"
#include "features/tickets/presentation/screens/office_ticket_rows.h"
#include "l10n/generated/app_localizations.h"
#include "shared/tickets/ticket_view_support.h"

#include <QPointer>
#include <QVariantList>

OfficeTicketsViewModel::OfficeTicketsViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    // The converter lives inside the property, so it holds a guarded pointer: once the localizer
    // is destroyed it yields an empty list.
    const QPointer<Localizer> texts(&localizer);
    const auto rows = [texts](const QList<OfficeTicketListItem> &items) {
        return texts ? officeTicketRows(texts->catalogue(), items) : QVariant(QVariantList());
    };
    m_tickets =
        new ProviderProperty(container, officeTicketListProvider, this, rows, ticketStreamErrorText(localizer));
    connect(&m_localizer, &Localizer::languageChanged, this, &OfficeTicketsViewModel::textsChanged);
}

QString OfficeTicketsViewModel::titleText() const
{
    return m_localizer.catalogue().officeTicketsTitle();
}

QString OfficeTicketsViewModel::emptyText() const
{
    return m_localizer.catalogue().officeTicketsEmpty();
}

OfficeTicketDetailViewModel *OfficeTicketsViewModel::createDetailViewModel(QObject *page, qint64 ticketId)
{
    return new OfficeTicketDetailViewModel(m_container, m_localizer, ticketId, page);
}
