/*
 * Computes the tour panel's place and its footer width from sizes alone, keeping no state. The
 * larger gap above or below the spotlight decides between standing beside it and docking.
 */
#include "features/tour/presentation/tour_panel_layout.h"

#include <algorithm>

TourPanelPlacement placeTourPanel(qreal width, qreal height, const std::optional<QRectF> &spotlight,
                                  qreal bottomInset)
{
    TourPanelPlacement placement;
    if (!spotlight) {
        placement.mode = TourPanelPlacement::Mode::centred;
        // An overlay 400 wide gives a panel of 352 with 24 on each side.
        placement.width = std::min<qreal>(420, std::max<qreal>(0, width - 48));
        placement.left = (width - placement.width) / 2;
        placement.maxHeight = std::max<qreal>(0, height - 48);
        return placement;
    }
    const bool compact = width < 600;
    const qreal margin = compact ? 12 : 16;
    placement.width = std::max<qreal>(0, width - 2 * margin);
    if (!compact) {
        placement.width = std::min<qreal>(placement.width, 400);
    }
    placement.maxHeight = 0.55 * height;
    const qreal above = spotlight->top();
    const qreal below = height - spotlight->bottom();
    const bool goesBelow = above <= below;
    const qreal room = std::max(above, below);
    // The gap must hold 240 of panel, 16 to the spotlight and the outer margin. In an overlay of
    // 1000 × 800, a spotlight from 250 to 600 leaves 250 above and 200 below, short of 272, so the
    // panel docks.
    if (room >= 256 + margin) {
        const qreal chosen = goesBelow ? below : above;
        placement.maxHeight = std::min(0.55 * height, chosen - 16 - margin);
        // Centred on the spotlight but kept inside the margins: a centre at x 300 with a panel of
        // 400 gives left 100.
        placement.left = compact ? margin
                                 : std::clamp(spotlight->center().x() - placement.width / 2, margin,
                                              std::max(margin, width - placement.width - margin));
        if (goesBelow) {
            placement.mode = TourPanelPlacement::Mode::below;
            placement.top = spotlight->bottom() + 16;
        } else {
            placement.mode = TourPanelPlacement::Mode::above;
            // Measured from the overlay's bottom, so the panel grows upwards: a spotlight top of
            // 500 in a height of 800 gives 316.
            placement.bottom = height - spotlight->top() + 16;
        }
        return placement;
    }
    placement.mode = TourPanelPlacement::Mode::docked;
    placement.left = compact ? margin : (width - placement.width) / 2;
    placement.bottom = margin + bottomInset;
    return placement;
}

qreal tourPanelFooterWidth(qreal panelWidth)
{
    return panelWidth - 22 - 22 - 2;
}

bool tourPanelFooterIsNarrow(qreal panelWidth)
{
    // A panel of 466 leaves exactly 420 and is not narrow.
    return tourPanelFooterWidth(panelWidth) < 420;
}
