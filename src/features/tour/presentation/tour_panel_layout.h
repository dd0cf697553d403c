// Where the tour's panel stands in an overlay of width × height: beside the
// spotlight (below it when there is at least as much room below as above),
// docked at the bottom when neither side has room, centred without a
// spotlight.
#pragma once

#include <QRectF>

#include <optional>

struct TourPanelPlacement {
    enum class Mode { centred, below, above, docked };
    Mode mode = Mode::centred;
    qreal left = 0;
    // below: the panel's top edge; otherwise unused.
    qreal top = 0;
    // above and docked: the distance of the panel's bottom edge from the
    // overlay's bottom; otherwise unused.
    qreal bottom = 0;
    qreal width = 0;
    qreal maxHeight = 0;
};

// `bottomInset` is the bottom safe area the docked panel stands above.
TourPanelPlacement placeTourPanel(qreal width, qreal height, const std::optional<QRectF> &spotlight,
                                  qreal bottomInset = 0);

// The footer's width inside a panel of `panelWidth`: less the card's inner
// margins (22 each side) and its 1-pixel border.
qreal tourPanelFooterWidth(qreal panelWidth);
// A footer below 420 pixels puts the step label above the buttons and leaves
// the back button out.
bool tourPanelFooterIsNarrow(qreal panelWidth);
