/*
 * Turns ticket list items into the maps QML reads, keeping their order. The texts come out already
 * translated, in the language of the catalogue passed in, so rows built earlier keep their old
 * labels until this runs again.
 */
#include "features/tickets/presentation/screens/office_ticket_rows.h"

#include "core/i18n/labels.h"
#include "l10n/generated/app_localizations.h"
#include "shared/tickets/ticket_view_support.h"

#include <QVariantList>
#include <QVariantMap>

QVariant officeTicketRows(const AppLocalizations &texts, const QList<OfficeTicketListItem> &items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const OfficeTicketListItem &item : items) {
        list.append(QVariantMap{
            {QStringLiteral("id"), item.ticket.id},
            {QStringLiteral("title"), item.ticket.title},
            {QStringLiteral("clientText"),
             item.clientName ? *item.clientName : texts.commonClientNumber(item.ticket.clientId)},
            {QStringLiteral("statusLabel"), ticketStatusLabel(texts, item.ticket.status)},
            {QStringLiteral("statusColor"), ticketStatusColor(item.ticket.status)},
        });
    }
    // With no items this is a valid variant holding an empty list, not a null one.
    return list;
}
