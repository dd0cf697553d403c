// What the ticket views share: the status colours (one for the list's avatar
// and chip and the client's badges) and the text of a failed stream.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QColor>

// open orange, inProgress teal, closed green.
QColor ticketStatusColor(TicketStatus status);

// commonErrorWithDetail with the error as describeError words it, in the
// localizer's language at the time of the failure.
ProviderProperty::ErrorText ticketStreamErrorText(Localizer &localizer);
