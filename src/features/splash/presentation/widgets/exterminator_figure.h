// The technician of the splash scene: a pest-control operator in coverall,
// hood, respirator mask and visor, carrying a fogger, built for every frame
// from a pose out of a few dozen primitives placed in a small 3-D space,
// projected for the figure's turn about its vertical axis, shaded with fixed
// gradients and painted back to front. Nothing is loaded from files and
// nothing is kept between frames.
//
// Not for the scene around the figure (where it stands, the fog, the logo):
// that is SplashPainter's.
#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;

struct ExterminatorPose {
    // Turn about the vertical axis: π/2 shows the figure from its right side
    // looking to the right of the screen, 0 facing the viewer.
    double facing = 0;
    // Gait phase, radians.
    double stridePhase = 0;
    // Gait amplitude 0..1 (0 standing).
    double walk = 0;
    // Extra knee bend 0..0.8.
    double crouch = 0;
    // Scene time in seconds: breathing and swaying while standing.
    double time = 0;
};

// One top-level draw item as painted: its part name, depth (larger is nearer
// the viewer), opacity and, for a group, the names of its members in order.
struct ExterminatorItemInfo {
    QString label;
    double depth = 0;
    double opacity = 1;
    QStringList members;
};

class ExterminatorFigure {
public:
    // The figure is this many units tall.
    static constexpr double kHeight = 220;

    // Paints the figure. The painter must already be translated to the
    // figure's ground origin and scaled from figure units to pixels (screen y
    // grows downwards). Into an image, the parts that cannot reach it (or its
    // clip) are left out, so a band of a picture costs only what shows in it.
    static void paint(QPainter &painter, const ExterminatorPose &pose);
    // The fogger's tip in figure units relative to the ground origin, screen
    // orientation (y down).
    static QPointF nozzle(const ExterminatorPose &pose);
    // The items in painting order (tests and diagnostics).
    static std::vector<ExterminatorItemInfo> paintOrder(const ExterminatorPose &pose);
};
