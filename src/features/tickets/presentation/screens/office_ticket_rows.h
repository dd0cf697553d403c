// The rows of the office's ticket list as QML reads them. Apart from the
// view model so that the label functions and the office's providers stay
// in separate translation units (each declares the warehouse movement
// direction its own way).
#pragma once

#include "features/tickets/domain/office_ticket_list.h"

#include <QVariant>

class AppLocalizations;

// A list of {id, title, clientText, statusLabel, statusColor}: the client's
// name, or commonClientNumber when the client is unknown here.
QVariant officeTicketRows(const AppLocalizations &texts, const QList<OfficeTicketListItem> &items);
