// The painted scene of the splash for one scene time t (0..10 s): the navy
// ground, the technician walking in, turning and firing the fogger
// (ExterminatorFigure), the fog puffs and lobes that cover the screen and the
// veil that clears from the centre. Every frame is a pure function of the
// size and t; nothing but the puff list (built once per process) is kept.
//
// The scene is split in three layers so that the view can paint the soft
// ones (ground and fog) into small textures that the GPU stretches, and only
// the figure at full resolution; paint() draws all three at full size (tests,
// still pictures). Not for the logo, the waiting bar or the skip hint: the
// view (SplashScreen.qml) lays those out over the scene.
#pragma once

#include "features/splash/presentation/widgets/exterminator_figure.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

class QPainter;

// Where the figure stands and how it moves at time t in an area of a size.
struct FigureLayout {
    QPointF anchor;          // the figure's ground origin on the screen
    double unit = 1;         // pixels per figure unit
    double walk = 0;         // gait amplitude 0..1
    double stridePhase = 0;  // gait phase, radians
    double turn = 0;         // progress of the turn towards the viewer 0..1
    double time = 0;         // seconds

    static FigureLayout of(const QSizeF &size, double time);
    ExterminatorPose pose() const;
    // The fogger's tip on the screen.
    QPointF nozzle() const;
};

// One fog particle.
struct SplashPuff {
    double birth = 0;  // s
    double angle = 0;  // rad
    double reach = 0;  // 0.15..1.0
    double size = 0;   // 0.6..1.3
    double wobble = 0; // rad
};

namespace SplashEasing {
double easeOutQuad(double x);
double easeInOutCubic(double x);
double easeOutCubic(double x);
double smoothstep(double e0, double e1, double x);
} // namespace SplashEasing

class SplashPainter {
public:
    static constexpr int kPuffCount = 90;
    // Scene length in seconds.
    static constexpr double kDuration = 10;

    explicit SplashPainter(double time) : m_time(time) {}
    double time() const { return m_time; }
    // Repaint only when the time differs.
    bool shouldRepaint(const SplashPainter &previous) const { return previous.m_time != m_time; }

    // The whole scene into an area of this size.
    void paint(QPainter &painter, const QSizeF &size) const;

    // The layers, back to front.
    void paintBackground(QPainter &painter, const QSizeF &size) const;
    // Shadow, figure and ignition flashes. The layer fades out from 6.5 s:
    // with `opacityByCaller` the caller composites it at figureOpacity()
    // (the view sets its item's opacity), else it is composited here.
    void paintFigureLayer(QPainter &painter, const QSizeF &size, bool opacityByCaller = false) const;
    // 1 − smoothstep(6.5, 7.2, t).
    double figureOpacity() const;
    // Puffs and the veil.
    void paintFog(QPainter &painter, const QSizeF &size) const;

    // The part of the area that the figure layer can touch at this time
    // (shadow, figure, ignition), so the view paints only that much.
    QRectF figureBounds(const QSizeF &size) const;

    // Whether the layers draw anything at this time.
    bool figureVisible() const;
    bool fogVisible() const;

    // The 90 puffs, seeded with 42, built on first use.
    static const std::array<SplashPuff, kPuffCount> &puffs();

private:
    void paintShadow(QPainter &painter, const FigureLayout &layout) const;
    void paintFigure(QPainter &painter, const FigureLayout &layout) const;
    void paintIgnition(QPainter &painter, const FigureLayout &layout) const;
    void paintFogPuffs(QPainter &painter, const QSizeF &size, const FigureLayout &layout) const;
    void paintFogVeil(QPainter &painter, const QSizeF &size, const FigureLayout &layout) const;

    double m_time;
};
