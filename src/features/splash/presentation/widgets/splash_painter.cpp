// The splash scene's timeline, layout and layers.
#include "features/splash/presentation/widgets/splash_painter.h"

#include "features/splash/presentation/widgets/scene_math.h"

#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

// Turns a scene time and an area size into a painted frame. FigureLayout::of derives position,
// scale, stride and turn from the two, and pose() and nozzle() translate these for
// ExterminatorFigure, so the body, the ignition flashes and the fog all start from the same
// geometry. SplashPainter then draws ground, figure and fog in that order, each layer deciding
// from m_time whether it has anything to show. The two fog sprites and the puff list are built on
// first use and shared by later frames. The time windows are written out in several methods, so a
// change to one has to be matched in the others.
constexpr double kPi = std::numbers::pi;

const QColor kGroundTop(0x0A, 0x11, 0x28);
const QColor kGroundBottom(0x1C, 0x25, 0x41);
const QColor kOrange(0xFF, 0x6B, 0x35);
const QColor kFog(0xE8, 0xED, 0xF7);

using SceneMath::clamp01;
using SceneMath::withAlpha;

// The y of the cubic Bézier easing through (0, 0), (x1, y1), (x2, y2),
// (1, 1) at x.
double cubicBezier(double x1, double y1, double x2, double y2, double x)
{
    // The early return makes both ends exact, so an eased progress really reaches 0 and 1, and it
    // also clamps x outside that range.
    if (x <= 0 || x >= 1) {
        return x <= 0 ? 0 : 1;
    }
    // One coordinate of the curve at parameter t. The end points 0 and 1 are built in, so the
    // first term vanishes and the last is just t³. For easeInOutCubic, t = 0.5 gives x = 0.5 and y
    // = 0.517.
    const auto at = [](double p1, double p2, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // x(t) grows with t for these curves: bisection finds t.
    double lo = 0;
    double hi = 1;
    double t = x;
    // Each pass halves the bracket around t, so 40 passes leave a width of 2^-40, far below
    // anything visible.
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        if (at(x1, x2, t) < x) {
            lo = t;
        } else {
            hi = t;
        }
    }
    return at(y1, y2, (lo + hi) / 2);
}

// A circle of radius r at centre, filled with a radial gradient of the given
// stops over the square of side 2r.
void paintRadialDisc(QPainter &painter, const QPointF &centre, double r, const QGradientStops &stops)
{
    if (r <= 0) {
        return;
    }
    QRadialGradient gradient(centre, r);
    gradient.setStops(stops);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, r, r);
}

// A disc of fog white whose alpha falls from 1 at the centre (flat up to
// `flat` of the radius) linearly to 0 at the rim; built once per process.
// Drawing it scaled at an opacity paints the same as a radial gradient of
// those stops, at a fraction of the cost per pixel.
QImage fogSprite(double flat)
{
    constexpr int side = 256;
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    const double r = side / 2.0;
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(sprite.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // Distance of the pixel's centre from the sprite's centre in radii; the half pixel
            // keeps the disc symmetric. In the corners d exceeds 1 and the clamp below turns the
            // negative alpha into 0. With flat = 0.45, d = 0.725 gives alpha 0.5.
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            const double a = d <= flat ? 1.0 : clamp01((1 - d) / (1 - flat));
            // The image format stores premultiplied colour, so the channels must be scaled by
            // alpha before they are written.
            line[x] = qPremultiply(qRgba(kFog.red(), kFog.green(), kFog.blue(), int(std::lround(a * 255))));
        }
    }
    return sprite;
}

const QImage &puffSprite()
{
    static const QImage sprite = fogSprite(0);
    return sprite;
}

const QImage &lobeSprite()
{
    static const QImage sprite = fogSprite(0.45);
    return sprite;
}

void paintSprite(QPainter &painter, const QImage &sprite, const QPointF &centre, double r, double alpha)
{
    if (r <= 0 || alpha <= 0) {
        return;
    }
    // The alpha multiplies the opacity already set on the painter, which is put back afterwards;
    // otherwise each sprite in a loop would be fainter than the one before.
    const qreal opacity = painter.opacity();
    painter.setOpacity(opacity * clamp01(alpha));
    painter.drawImage(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), sprite);
    painter.setOpacity(opacity);
}

} // namespace

namespace SplashEasing {

double easeOutQuad(double x)
{
    return cubicBezier(0.25, 0.46, 0.45, 0.94, x);
}

double easeInOutCubic(double x)
{
    return cubicBezier(0.645, 0.045, 0.355, 1.0, x);
}

double easeOutCubic(double x)
{
    return cubicBezier(0.215, 0.61, 0.355, 1.0, x);
}

double smoothstep(double e0, double e1, double x)
{
    return SceneMath::smoothstep(e0, e1, x);
}

} // namespace SplashEasing

using SplashEasing::smoothstep;

// Needs a non-empty size, because the unit is a divisor in the stride phase. At 1280 x 720 the
// figure is 360 pixels tall and the unit is about 1.64.
FigureLayout FigureLayout::of(const QSizeF &size, double time)
{
    const double w = size.width();
    const double h = size.height();
    // A portrait area is limited by its width too: 400 x 800 gives min(288, 280) = 280 pixels. A
    // square area takes the other branch.
    const double figureHeight = h > w ? std::min(0.36 * h, 0.7 * w) : 0.5 * h;
    FigureLayout layout;
    layout.unit = figureHeight / ExterminatorFigure::kHeight;
    // 70 units left of the area's edge, where the walk begins; x reaches the middle at 3 s and
    // stays there.
    const double start = -70 * layout.unit;
    const double progress = SplashEasing::easeOutQuad(clamp01(time / 3));
    const double x = start + (w / 2 - start) * progress;
    layout.anchor = QPointF(x, h / 2 + figureHeight / 2);
    layout.walk = 1 - smoothstep(2.5, 3.0, time);
    // The phase follows the distance covered, not the time, so the steps slow down with the eased
    // walk instead of sliding over the ground. A full cycle of 2π covers about 220 units.
    layout.stridePhase = (x - start) / (34.96 * layout.unit);
    // Begins at 3.1 s, after the gait has faded out at 3.0 s, and is complete at 3.9 s, before the
    // first flash at 4.0 s.
    layout.turn = clamp01((time - 3.1) / 0.8);
    layout.time = time;
    return layout;
}

ExterminatorPose FigureLayout::pose() const
{
    // The facing runs from π/2 (side view) to 0 (towards the viewer). The knee bend follows a half
    // sine, so it is 0 at both ends of the turn and peaks at 0.8 halfway.
    return ExterminatorPose{(1 - SplashEasing::easeInOutCubic(turn)) * kPi / 2, stridePhase, walk,
                            0.8 * std::sin(kPi * turn), time};
}

QPointF FigureLayout::nozzle() const
{
    return anchor + ExterminatorFigure::nozzle(pose()) * unit;
}

const std::array<SplashPuff, SplashPainter::kPuffCount> &SplashPainter::puffs()
{
    static const std::array<SplashPuff, kPuffCount> list = [] {
        std::array<SplashPuff, kPuffCount> built;
        // mt19937 is specified exactly, so every start draws the same numbers.
        std::mt19937 generator(42);
        // Dividing by 2^32 maps the 32-bit output to 0 up to but not including 1.
        const auto uniform = [&generator] { return double(generator()) / 4294967296.0; };
        for (int i = 0; i < kPuffCount; ++i) {
            // Five draws per puff in a fixed order: adding, dropping or swapping one changes the
            // puffs that follow and so the look of the fog.
            const double u1 = uniform();
            const double u2 = uniform();
            const double u3 = uniform();
            const double u4 = uniform();
            const double u5 = uniform();
            // Births are spread from 4.5 s to at most about 6.82 s, so the last puff appears
            // before the puffs start to fade at 6.9 s. The jitter is larger than the 0.026 s
            // spacing, so neighbours may be born out of list order.
            built[std::size_t(i)] = SplashPuff{4.5 + 2.3 * i / 90.0 + 0.05 * u1, 2 * kPi * u2, 0.15 + 0.85 * u3,
                                               0.6 + 0.7 * u4, 2 * kPi * u5};
        }
        return built;
    }();
    return list;
}

void SplashPainter::paint(QPainter &painter, const QSizeF &size) const
{
    paintBackground(painter, size);
    paintFigureLayer(painter, size);
    paintFog(painter, size);
}

void SplashPainter::paintBackground(QPainter &painter, const QSizeF &size) const
{
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
    gradient.setColorAt(0, kGroundTop);
    gradient.setColorAt(1, kGroundBottom);
    painter.fillRect(QRectF(QPointF(0, 0), size), gradient);
}

double SplashPainter::figureOpacity() const
{
    return 1 - smoothstep(6.5, 7.2, m_time);
}

QRectF SplashPainter::figureBounds(const QSizeF &size) const
{
    // In figure units around the ground origin: the body and the fogger in
    // every turn, the shadow, and the flashes up to 48 units from the nozzle.
    const FigureLayout layout = FigureLayout::of(size, m_time);
    const double u = layout.unit;
    return QRectF(layout.anchor + QPointF(-90 * u, -250 * u), QSizeF(265 * u, 270 * u));
}

bool SplashPainter::figureVisible() const
{
    return figureOpacity() > 0;
}

bool SplashPainter::fogVisible() const
{
    // These conditions mirror the early returns of paintFogPuffs and paintFogVeil. Together they
    // span 4.5 s to just before 8.8 s.
    const bool puffs = m_time >= 4.5 && smoothstep(6.9, 7.6, m_time) < 1;
    const bool veil = smoothstep(7.2, 8.8, m_time) < 1 && smoothstep(4.9, 7.2, m_time) > 0;
    return puffs || veil;
}

void SplashPainter::paintFigureLayer(QPainter &painter, const QSizeF &size, bool opacityByCaller) const
{
    const double opacity = figureOpacity();
    if (opacity <= 0) {
        return;
    }
    const FigureLayout layout = FigureLayout::of(size, m_time);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (opacityByCaller || opacity >= 1) {
        paintShadow(painter, layout);
        paintFigure(painter, layout);
    } else {
        // The shadow and the figure fade together as one picture, so the
        // parts behind the coverall never show through it.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        QImage layer((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        paintShadow(layerPainter, layout);
        paintFigure(layerPainter, layout);
        // Painting on the layer has to end before the image is drawn from.
        layerPainter.end();
        painter.setOpacity(painter.opacity() * opacity);
        painter.drawImage(QPointF(0, 0), layer);
    }
    painter.restore();
    // The flashes fall while the figure is still fully opaque, so they are painted directly and
    // need no part in the fading layer.
    if (m_time >= 4.0 && m_time <= 5.1) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        paintIgnition(painter, layout);
        painter.restore();
    }
}

void SplashPainter::paintShadow(QPainter &painter, const FigureLayout &layout) const
{
    const double u = layout.unit;
    const QPointF centre = layout.anchor + QPointF(0, 2 * u);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.28f));
    painter.drawEllipse(centre, 45 * u, 6 * u);
}

void SplashPainter::paintFigure(QPainter &painter, const FigureLayout &layout) const
{
    painter.save();
    painter.translate(layout.anchor);
    painter.scale(layout.unit, layout.unit);
    ExterminatorFigure::paint(painter, layout.pose());
    painter.restore();
}

void SplashPainter::paintIgnition(QPainter &painter, const FigureLayout &layout) const
{
    const QPointF nozzle = layout.nozzle();
    for (int i = 0; i < 4; ++i) {
        // Each flash lasts 0.4 s and starts 0.13 s after the previous one, so they overlap; the
        // last ends at 4.79 s. Halfway through, a flash is 7 units from the nozzle, 21 units in
        // radius and at alpha 0.425.
        const double p = clamp01((m_time - (4.0 + 0.13 * i)) / 0.4);
        if (p <= 0 || p >= 1) {
            continue;
        }
        const QPointF centre = nozzle + QPointF(std::cos(1.7 * i), std::sin(1.7 * i)) * (14 * p * layout.unit);
        const double r = (8 + 26 * p) * layout.unit;
        paintRadialDisc(painter, centre, r, {{0, withAlpha(kOrange, 0.85 * (1 - p))}, {1, withAlpha(kOrange, 0)}});
    }
}

void SplashPainter::paintFog(QPainter &painter, const QSizeF &size) const
{
    if (!fogVisible()) {
        return;
    }
    const FigureLayout layout = FigureLayout::of(size, m_time);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The sprites' rims are transparent, so their squares need no
    // antialiased edges: without them Qt fills each square directly instead
    // of rasterising it as a path, and the view's fog is painted like the
    // still pictures'.
    painter.setRenderHint(QPainter::Antialiasing, false);
    paintFogPuffs(painter, size, layout);
    paintFogVeil(painter, size, layout);
    painter.restore();
}

void SplashPainter::paintFogPuffs(QPainter &painter, const QSizeF &size, const FigureLayout &layout) const
{
    if (m_time < 4.5) {
        return;
    }
    const double pf = smoothstep(6.9, 7.6, m_time);
    if (pf >= 1) {
        return;
    }
    const double shorter = std::min(size.width(), size.height());
    const double longer = std::max(size.width(), size.height());
    const QPointF origin = layout.nozzle();
    for (const SplashPuff &puff : puffs()) {
        const double age = m_time - puff.birth;
        if (age <= 0) {
            continue;
        }
        // A puff grows and travels for 1.8 s, then keeps its size and distance, only swaying,
        // until the common fade pf removes it.
        const double p = clamp01(age / 1.8);
        // The exponent below 1 makes a puff shoot out and slow down, while the 1.4 in the radius
        // makes it swell late. At 1280 x 720 with reach and size 1, it ends 504 pixels out with a
        // radius of about 589.
        const double dist = 0.7 * shorter * std::pow(p, 0.85) * puff.reach;
        const QPointF centre(origin.x() + std::cos(puff.angle) * dist +
                                 std::sin(puff.wobble + 2.5 * age) * 8 * layout.unit,
                             origin.y() + std::sin(puff.angle) * dist * 0.75);
        const double r = 0.45 * longer * std::pow(p, 1.4) * puff.size + 8 * layout.unit;
        const double alpha = clamp01((1 - 0.3 * p) * 0.42 * (1 - pf));
        paintSprite(painter, puffSprite(), centre, r, alpha);
    }
}

void SplashPainter::paintFogVeil(QPainter &painter, const QSizeF &size, const FigureLayout &layout) const
{
    const double clear = smoothstep(7.2, 8.8, m_time);
    if (clear >= 1) {
        return;
    }
    const QRectF area(QPointF(0, 0), size);
    const double shorter = std::min(size.width(), size.height());
    const double longer = std::max(size.width(), size.height());
    // From 7.2 s one gradient replaces the lobes. It starts at a uniform 0.94, which is what the
    // lobes have built up by then, so the change does not show. The centre then thins faster, by
    // up to 35 percent, while the whole veil fades.
    if (clear > 0) {
        const double k = smoothstep(0, 0.35, clear);
        const double va = 0.94 * (1 - clear);
        QRadialGradient gradient(area.center(), 1.6 * shorter);
        gradient.setColorAt(0, withAlpha(kFog, va * (1 - 0.35 * k)));
        gradient.setColorAt(1, withAlpha(kFog, va));
        painter.fillRect(area, gradient);
        return;
    }
    const double g = smoothstep(4.9, 7.2, m_time);
    if (g <= 0) {
        return;
    }
    // Five stacked lobes of this alpha give the veil's 0.94.
    const double la = (1 - std::pow(0.06, 1.0 / 5)) * smoothstep(0, 0.25, g);
    const QPointF nozzle = layout.nozzle();
    // The cloud drifts from the nozzle to the middle of the area as g goes from 0 to 1.
    const QPointF centre = nozzle + (area.center() - nozzle) * g;
    const double f = longer * (1.4 * g * g + 0.1);
    // The lobes' offsets shrink to 0 at g = 1, so all five end up concentric.
    const double spread = 0.55 * f * (1 - g * g);
    static constexpr double lobes[5][3] = {
        {0, 0, 1.0}, {0.42, -0.3, 0.78}, {-0.38, 0.22, 0.84}, {0.12, 0.42, 0.7}, {-0.2, -0.38, 0.72}};
    for (const auto &lobe : lobes) {
        const QPointF lobeCentre = centre + QPointF(lobe[0], lobe[1]) * spread;
        // Radii of differing size converge on 2f, which is 3 times the longer side at g = 1. The
        // flat 0.45 of the sprite then reaches 1.35 times that side, past the corners, so the
        // cover is even.
        const double radius = (lobe[2] + (2 - lobe[2]) * g) * f;
        paintSprite(painter, lobeSprite(), lobeCentre, radius, la);
    }
}
