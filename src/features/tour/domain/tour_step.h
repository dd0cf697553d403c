// One step of a guided tour: the section the shell must show first (none for
// a step shown over whatever is on screen), the element to spotlight with
// the one spotlighted when the first is not on screen, and the panel's
// texts, taken from the catalogue current when the step is displayed.
#pragma once

#include "core/tour/tour_anchor_id.h"
#include "l10n/generated/app_localizations.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

using TourText = std::function<QString(const AppLocalizations &)>;

struct TourStep {
    // Unique within its route; saved as the tour's resume point.
    QString id;
    TourText title;
    TourText body;
    // A section value of the role's shell (ClientTabId, OfficeScreenId,
    // SuperAdminScreenId, TechnicianScreenId), or invalid for none.
    QVariant section;
    std::optional<TourAnchorId> anchor;
    std::optional<TourAnchorId> fallbackAnchor;
    // Logical pixels by which the element's rectangle grows on every side.
    qreal padding = 6;
    qreal radius = 14;

    bool hasSection() const { return section.isValid(); }
    // The anchors to try, in order.
    QList<TourAnchorId> anchors() const
    {
        QList<TourAnchorId> ids;
        if (anchor) {
            ids.append(*anchor);
        }
        if (fallbackAnchor) {
            ids.append(*fallbackAnchor);
        }
        return ids;
    }
};
