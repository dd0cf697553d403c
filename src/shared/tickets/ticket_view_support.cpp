/*
 * Gives the ticket views one colour per status and one callback for wording a failed stream, which
 * is localizedErrorText passed on unchanged.
 */
#include "shared/tickets/ticket_view_support.h"

#include "core/i18n/describe_error.h"
#include "core/theme/app_colors.h"
#include "l10n/generated/app_localizations.h"

#include <QPointer>

namespace {

constexpr QRgb kClosedGreen = 0xFF2FBF71;

} // namespace

QColor ticketStatusColor(TicketStatus status)
{
    switch (status) {
    case TicketStatus::open:
        return QColor::fromRgba(AppColors::accentOrange);
    case TicketStatus::inProgress:
        return QColor::fromRgba(AppColors::teal);
    case TicketStatus::closed:
        return QColor::fromRgba(kClosedGreen);
    }
    // Reached only by a value outside the three cases; with no default in the switch, a compiler
    // can warn about an unhandled status.
    return QColor::fromRgba(kClosedGreen);
}

ProviderProperty::ErrorText ticketStreamErrorText(Localizer &localizer)
{
    return localizedErrorText(localizer);
}
