// The figure's rig: pose, placement, primitives, parts and painting order.
#include "features/splash/presentation/widgets/exterminator_figure.h"

#include "features/splash/presentation/widgets/scene_math.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;

const QColor kCoverall(0xF3, 0xF5, 0xF8);
const QColor kCoverallShade(0xC9, 0xD0, 0xDA);
const QColor kOrange(0xFF, 0x6B, 0x35);
const QColor kDarkGrey(0x4B, 0x55, 0x63);
const QColor kSteel(0xC3, 0xCA, 0xD4);
const QColor kNavy(0x0A, 0x11, 0x28);
const QColor kStrap(0x3A, 0x3F, 0x48);
const QColor kMask(0x2B, 0x2F, 0x36);
const QColor kSkin(0xEB, 0xB5, 0x92);
const QColor kSkinShade(0xD2, 0x96, 0x74);
const QColor kIris(0x3E, 0x2A, 0x1E);
const QColor kBrow(0x5A, 0x3A, 0x28);
const QColor kCheek(0xE5, 0x8F, 0x7A);
const QColor kGlass(0x8D, 0xB6, 0xD4);

// A point in figure units: x runs across the body, y up and z forward, before the figure is
// turned. Rig::xy() flips y for the screen, so a larger y always ends up higher.
struct V {
    double x = 0;
    double y = 0;
    double z = 0;

    V operator+(const V &o) const { return {x + o.x, y + o.y, z + o.z}; }
    V operator-(const V &o) const { return {x - o.x, y - o.y, z - o.z}; }
    V operator*(double k) const { return {x * k, y * k, z * k}; }

    // Rotation about the lateral axis through pivot; a positive angle tips
    // points above the pivot forward.
    V pitch(const V &pivot, double a) const
    {
        // The angle turns y into z: a point 10 above the pivot at a = 0.1 moves to about 9.95
        // above and 1.0 forward. x is untouched, so a pitch never shifts anything sideways.
        const V d = *this - pivot;
        return pivot + V{d.x, d.y * std::cos(a) - d.z * std::sin(a), d.y * std::sin(a) + d.z * std::cos(a)};
    }
};

using SceneMath::smoothstep;
using SceneMath::withAlpha;

// Moves each colour channel the fraction k of the way towards `with`: 0 gives c, 1 gives the
// colour of `with`. Alpha always comes from c, so shading a translucent colour keeps it
// translucent.
QColor mix(const QColor &c, const QColor &with, double k)
{
    return QColor::fromRgbF(float(c.redF() + (with.redF() - c.redF()) * k),
                            float(c.greenF() + (with.greenF() - c.greenF()) * k),
                            float(c.blueF() + (with.blueF() - c.blueF()) * k), c.alphaF());
}

QColor lighter(const QColor &c, double k)
{
    return mix(c, Qt::white, k);
}

QColor darker(const QColor &c, double k)
{
    return mix(c, Qt::black, k);
}

// Takes full width and height, not radii, so callers pass 2 * r.
QRectF ovalAt(const QPointF &centre, double width, double height)
{
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

// The painter's opacity times `opacity` for the life of the scope.
class OpacityScope {
public:
    OpacityScope(QPainter &painter, double opacity) : m_painter(painter), m_previous(painter.opacity())
    {
        // Multiplying instead of setting lets scopes nest: a group at 0.5 holding a part at 0.5
        // paints that part at 0.25, on top of whatever opacity the caller gave the painter. Nested
        // scopes end in reverse order, so each one restores the value it found.
        m_painter.setOpacity(m_previous * opacity);
    }
    ~OpacityScope() { m_painter.setOpacity(m_previous); }
    OpacityScope(const OpacityScope &) = delete;
    OpacityScope &operator=(const OpacityScope &) = delete;

private:
    QPainter &m_painter;
    qreal m_previous;
};

// Whether two boxes share a point (edges included, so that a box of no
// width, a vertical line's, still meets what it crosses).
bool overlaps(const QRectF &a, const QRectF &b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

// The part of the painter's image that it can change, in its logical
// coordinates, one pixel wider all round for antialiasing; null when the
// device is not an image (then everything is painted).
QRectF paintableArea(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    if (!device || device->devType() != QInternal::Image) {
        return {};
    }
    const QRectF pixels = QRectF(static_cast<const QImage *>(device)->rect()).adjusted(-1, -1, 1, 1);
    // The inverse transform takes the pixel box back to figure units, where the items keep their
    // bounds. Under a rotation mapRect() gives the enclosing box, which can only be larger, so no
    // visible item is dropped.
    const QRectF area = painter.deviceTransform().inverted().mapRect(pixels);
    return painter.hasClipping() ? area.intersected(painter.clipBoundingRect()) : area;
}

// One entry of the painting list. A leaf has `paint` and no members; a group has members and an
// empty `paint`, so draw() must look at `members` before calling it. draw() applies `opacity` to
// groups only; a leaf that fades does so inside its own closure.
struct Item {
    double depth = 0;
    QString label;
    std::function<void(QPainter &)> paint;
    // A group's members, in creation order; shared by the two items of the
    // arm that crosses the body.
    std::shared_ptr<const std::vector<Item>> members;
    double opacity = 1;
    // Everything the item can touch (pens and caps included), in figure
    // units; a group's is its members' together.
    QRectF bounds;

    // Items outside `area` (when it is not null) are left out: a band of
    // the layer paints only the items that reach into it.
    void draw(QPainter &painter, const QRectF &area) const
    {
        if (!area.isNull() && !overlaps(bounds, area)) {
            return;
        }
        if (!members) {
            paint(painter);
            return;
        }
        if (opacity <= 0) {
            return;
        }
        // A group below full opacity is painted at that opacity member by
        // member (no offscreen layer per group, to keep a frame cheap).
        const OpacityScope scope(painter, std::min(opacity, 1.0));
        // Members are painted in the order they were built, not by their depth. At a group opacity
        // of 0.5 two overlapping members cover 0.75 of the background between them, and the lower
        // one shows through the upper.
        for (const Item &member : *members) {
            member.draw(painter, area);
        }
    }
};

QRectF boundsOf(const std::vector<Item> &items)
{
    QRectF all;
    for (const Item &item : items) {
        // The first box replaces the null start value, so the origin is not pulled into the union
        // by an empty rectangle.
        all = all.isNull() ? item.bounds : all.united(item.bounds);
    }
    return all;
}

// The box of a segment drawn with a pen of half-width `r`.
QRectF strokeBounds(const QPointF &from, const QPointF &to, double r)
{
    // normalized() is needed because `to` may lie left of or above `from`, which would give a
    // negative size. From (0, 0) to (10, -20) with r = 3 the box runs from (-3, -23) to (13, 3).
    // Round caps reach exactly r past the ends; flat ones stay inside.
    return QRectF(from, to).normalized().adjusted(-r, -r, r, r);
}

// The joints of one leg before m_lift is added, and the foot's tilt, which is 0 while the foot
// carries the figure and negative while it is raised in a step.
struct Leg {
    V knee;
    V ankle;
    double toe = 0;
};

struct MaskRow {
    double y;
    double w;
    double z;
};

// Sections from the top down: height, half-width across and how far forward the front reaches.
// maskSpan() interpolates between neighbours and divides by their difference in height, so the
// heights must fall strictly. maskSilhouette() has the first and last heights, 223 and 162,
// written into its sampling; change them together.
constexpr std::array<MaskRow, 9> kMaskProfile{{
    {223, 7, 15},
    {217, 14, 20},
    {209, 18, 25},
    {199, 20, 29},
    {189, 19.5, 29.5},
    {180, 17.5, 28},
    {172, 14, 31.5},
    {166, 10.5, 28},
    {162, 5, 21},
}};

// Turns one pose into a sorted list of paint closures. The constructor works out the joints and
// body offsets; the build methods place points through low(), up(), gear() or head(), project them
// with xy() and add items; ordered() sorts these far to near. The closures run later, during
// draw(), so they hold copies of the locals they need. The visor's closure also keeps `this`, so
// the rig must outlive the painting of its list.
class Rig {
public:
    explicit Rig(const ExterminatorPose &pose)
        : m_pose(pose), m_cf(std::cos(pose.facing)), m_sf(std::sin(pose.facing))
    {
        computePose();
    }

    // Builds the items and sorts them by depth, equal depths in build order.
    const std::vector<Item> &ordered()
    {
        // The list is rebuilt on every call, so the returned reference holds only until the next
        // one. At most twelve top-level items are added, which the reserved room covers without
        // regrowth.
        m_items.clear();
        m_items.reserve(16);
        m_collect = &m_items;
        buildLegs();
        buildTorso();
        buildFoggerAndArms();
        buildHead();
        // Smaller depths are farther away and are painted first. Only top-level items are sorted.
        // Stability matters in the front view, where both legs have depth -20 and must not swap.
        std::stable_sort(m_items.begin(), m_items.end(),
                         [](const Item &a, const Item &b) { return a.depth < b.depth; });
        return m_items;
    }

    void paint(QPainter &painter)
    {
        // The area is computed once in the painter's current coordinates; groups and their members
        // are then tested against the same box.
        const QRectF area = paintableArea(painter);
        for (const Item &item : ordered()) {
            item.draw(painter, area);
        }
    }

    // The same point as the front end of the "ugello" cylinder in buildFoggerAndArms(); move both
    // together. It needs only the pose, not the item list.
    QPointF nozzleOnScreen() const { return xy(gear({0, 113, 122})); }

private:
    // Projection and depth for the figure's turn.
    QPointF xy(const V &p) const { return {p.x * m_cf + p.z * m_sf, -p.y}; }
    // Larger is nearer to the viewer. Facing 0 it is z; facing π/2 it is -x, so the side with
    // negative x, the "Dx" one, is the near one in that profile.
    double depth(const V &p) const { return -p.x * m_sf + p.z * m_cf; }

    // Two segments of 46 units each, the upper hanging from the hip at angle a1 and the lower at
    // a2, both measured from straight down and positive forwards. Phase 0 at full walk, no crouch:
    // a1 = 0 and a2 is about -0.735, so the knee is at y 50 and the ankle at about 15.9, some 31
    // behind.
    Leg leg(const V &hip, double phase, double walk) const
    {
        // The foot is raised for half of the cycle and planted for the other. Cutting at 0 also
        // keeps pow() below from getting a negative base, which would give NaN with the exponent
        // 1.3.
        const double lift = std::max(std::cos(phase + 0.1), 0.0);
        const double e = std::pow(lift, 1.3);
        const double a1 = 0.38 * walk * std::sin(phase) + 0.22 * m_pose.crouch;
        const V knee = hip + V{0, -46 * std::cos(a1), 46 * std::sin(a1)};
        // The lower segment always lags the upper one, so with walk and crouch from 0 up the knee
        // bends one way only. The 0.04 leaves a slight bend even when standing still.
        const double a2 = a1 - (0.7 * walk * e + 0.04 + 0.44 * m_pose.crouch);
        const V ankle = knee + V{0, -46 * std::cos(a2), 46 * std::sin(a2)};
        return {knee, ankle, -0.35 * walk * lift};
    }

    // The order matters: m_lift needs both legs, and m_headNod needs m_lean.
    void computePose()
    {
        const double w = m_pose.walk;
        const double p = m_pose.stridePhase;
        const double t = m_pose.time;
        m_right = leg({-11, 96, 0}, p, w);
        // Half a cycle apart, so one foot is planted while the other swings.
        m_left = leg({11, 96, 0}, p + kPi, w);
        // Moves the whole figure so that the lower ankle is at height 9. Standing, the ankle comes
        // out at about 4.04 and the lift is 4.96; at crouch 1 the bent legs bring it to about 6.65
        // and the lift drops to 2.35, which is what lowers the body.
        m_lift = 9 - std::min(m_right.ankle.y, m_left.ankle.y);
        // The terms in 2 * p repeat twice per stride, once for each step.
        m_lean = 0.05 * w + 0.018 * w * std::sin(2 * p);
        // The phase offset of -1 makes the gear follow the body's bob late, and only vertically.
        m_gearLag = {0, -1.8 * w * std::sin(2 * p - 1), 0};
        // Takes back 0.6 of the lean, so the head stays more upright than the body.
        m_headNod = -0.6 * m_lean + 0.03 * w * std::sin(2 * p - 0.7);
        // Breathing and sway fade out as the walk grows and are gone at walk 1. One breath takes 1
        // / 0.32 = 3.125 units of time.
        m_breath = std::sin(2 * kPi * 0.32 * t) * (1 - w);
        m_sway = 1.2 * std::sin(0.9 * t) * (1 - w);
    }

    // The placements build on each other: low() only sets the figure on the ground, up() adds the
    // lean, sway and breath, and gear() and head() go through up() after their own movement.
    // Pivots are in rest coordinates, so pitching must come before the lift. The legs use low()
    // and therefore stay planted when the body leans.
    V low(const V &p) const { return p + V{0, m_lift, 0}; }
    V up(const V &p) const { return low(p.pitch({0, 96, 0}, m_lean)) + V{m_sway, 1.3 * m_breath, 0}; }
    V gear(const V &p) const { return up(p + m_gearLag); }
    V head(const V &p) const { return up(p.pitch({0, 168, 0}, m_headNod + 0.02 * m_breath)); }

    // Darkens what is farther away: depth 30 or more keeps the colour, 0 darkens by 0.08, -30 by
    // 0.16, and from -52.5 on it stays at 0.22.
    QColor byDepth(const QColor &c, double d) const
    {
        return darker(c, std::clamp((0.5 - d / 60) * 0.16, 0.0, 0.22));
    }

    // `bounds` must hold everything `paint` touches, half the pen width included. If it is too
    // small, draw() drops the item from an area it still reaches and a piece of it goes missing
    // there.
    void add(double itemDepth, const QString &label, const QRectF &bounds,
             std::function<void(QPainter &)> paint)
    {
        m_collect->push_back(Item{itemDepth, label, std::move(paint), nullptr, 1, bounds});
    }

    std::shared_ptr<const std::vector<Item>> collect(const std::function<void()> &builder)
    {
        auto members = std::make_shared<std::vector<Item>>();
        // Redirects add() and group() to the new vector while the builder runs. The old target has
        // to be put back afterwards, or all later items would land in this group; restoring the
        // previous one rather than m_items also allows groups within groups.
        std::vector<Item> *outer = std::exchange(m_collect, members.get());
        builder();
        m_collect = outer;
        return members;
    }

    void group(const QString &label, const std::function<void()> &builder, double itemDepth, double opacity = 1)
    {
        auto members = collect(builder);
        // Taken before `members` is moved into the item. The group is sorted by `itemDepth` alone;
        // the depths of its members play no part.
        const QRectF bounds = boundsOf(*members);
        m_collect->push_back(Item{itemDepth, label, {}, std::move(members), opacity, bounds});
    }

    // Primitives.

    void ellipsoid(const QString &label, const V &p, const QColor &c, double rx, double ry, double rz)
    {
        const QPointF centre = xy(p);
        // The exact outline width of a turned ellipsoid in this projection. With rx 8.5 and rz 13,
        // as in "stivale", it is 17 from the front and 26 from the side. The height does not
        // depend on the turn.
        const double width = 2 * std::sqrt(std::pow(rx * m_cf, 2) + std::pow(rz * m_sf, 2));
        const double height = 2 * ry;
        add(depth(p), label, ovalAt(centre, width, height), [centre, width, height, c](QPainter &painter) {
            const QRectF box = ovalAt(centre, width, height);
            if (box.width() <= 0 || box.height() <= 0) {
                return;
            }
            // The light sits up and to the left on the screen, whatever the facing. The radius is
            // the whole shorter side, so on a round shape the farthest edge lies at about 0.77 of
            // the gradient and never gets the full darkening.
            QRadialGradient gradient(box.center() + QPointF(-0.35 * box.width() / 2, -0.4 * box.height() / 2),
                                     std::min(box.width(), box.height()));
            gradient.setColorAt(0, lighter(c, 0.12));
            gradient.setColorAt(0.55, c);
            gradient.setColorAt(1, darker(c, 0.22));
            painter.setPen(Qt::NoPen);
            painter.setBrush(gradient);
            painter.drawEllipse(box);
        });
    }

    void limb(const QString &label, const V &a, const V &b, const QColor &c, double r,
              Qt::PenCapStyle cap = Qt::RoundCap)
    {
        // The mean depth of the ends shades the whole limb in one colour, so a limb pointing at
        // the viewer has no gradient along it.
        const double d = (depth(a) + depth(b)) / 2;
        const QPointF from = xy(a);
        const QPointF to = xy(b);
        const QColor colour = byDepth(c, d);
        add(d, label, strokeBounds(from, to, r), [from, to, colour, r, cap](QPainter &painter) {
            painter.setPen(QPen(colour, 2 * r, Qt::SolidLine, cap));
            painter.drawLine(from, to);
        });
    }

    // A cylinder lying along the figure's z axis, given by its two ends in either order; the
    // depths decide which is the near one. Painted from far to near: far end, side, rings, then
    // the near end over them.
    void forwardCylinder(const QString &label, const V &a, const V &b, const QColor &c, double r, bool rings = false)
    {
        const bool aNearer = depth(a) >= depth(b);
        const QPointF near = xy(aNearer ? a : b);
        const QPointF far = xy(aNearer ? b : a);
        // Half the width of an end's oval: the full radius when seen from the front, 0 in exact
        // profile, where the ends shrink to nothing and only the side remains.
        const double cw = r * std::abs(m_cf);
        // The ends' ovals and the rings' pen reach past the band's box.
        const double reach = std::max(cw, 0.6) + 0.65;
        const QRectF bounds = QRectF(far, near).normalized().adjusted(-reach, -r - 0.65, reach, r + 0.65);
        add((depth(a) + depth(b)) / 2, label, bounds, [near, far, cw, c, r, rings](QPainter &painter) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(darker(c, 0.2));
            painter.drawEllipse(ovalAt(far, 2 * cw, 2 * r));

            QPainterPath band;
            // The side is the axis widened straight up and down by r, which fits because the axis
            // projects almost horizontally.
            band.moveTo(far - QPointF(0, r));
            band.lineTo(near - QPointF(0, r));
            band.lineTo(near + QPointF(0, r));
            band.lineTo(far + QPointF(0, r));
            band.closeSubpath();
            const QRectF box = QRectF(far, near).normalized().adjusted(-r, -r, r, r);
            QLinearGradient gradient(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
            gradient.setColorAt(0, lighter(c, 0.15));
            gradient.setColorAt(0.5, c);
            gradient.setColorAt(1, darker(c, 0.25));
            painter.setBrush(gradient);
            painter.drawPath(band);

            if (rings) {
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(darker(c, 0.35), 1.3));
                for (int i = 1; i <= 5; ++i) {
                    // Five rings at sixths of the length, leaving the ends free. The minimum width
                    // of 1.2 keeps them visible as upright strokes in profile, where cw is 0;
                    // `reach` above allows for the same minimum.
                    painter.drawEllipse(ovalAt(far + (near - far) * (i / 6.0), std::max(2 * cw, 1.2), 2 * r));
                }
                // Without this the near end would get the rings' outline.
                painter.setPen(Qt::NoPen);
            }
            painter.setBrush(lighter(c, 0.08));
            painter.drawEllipse(ovalAt(near, 2 * cw, 2 * r));
        });
    }

    void canister(const V &base)
    {
        const QPointF b = xy(base);
        // The top is straight above the base, so the shape stays upright when the body leans; only
        // its base follows the pose. Its width does not change with the turn.
        const QPointF top = xy(base + V{0, 34, 0});
        const QRectF bounds(QPointF(b.x() - 9, top.y() - 4.5), QPointF(b.x() + 9, b.y()));
        // The fixed depth keeps it behind both legs, whose depths stay between -25.5 and -14.5.
        // The bounds reach 4.5 above the top because the cap is 5 high and centred 2 above it.
        add(-30, QStringLiteral("tanica"), bounds, [b, top](QPainter &painter) {
            const QColor c(0xE9, 0xED, 0xF2);
            const QRectF body(QPointF(b.x() - 9, top.y()), QPointF(b.x() + 9, b.y()));
            QLinearGradient gradient(QPointF(body.left(), body.center().y()), QPointF(body.right(), body.center().y()));
            gradient.setColorAt(0, lighter(c, 0.1));
            gradient.setColorAt(0.5, c);
            gradient.setColorAt(1, darker(c, 0.22));
            painter.setPen(Qt::NoPen);
            painter.setBrush(gradient);
            painter.drawRoundedRect(body, 6.3, 6.3);
            painter.setBrush(kDarkGrey);
            painter.drawRoundedRect(ovalAt(top - QPointF(0, 2), 7.2, 5), 1.5, 1.5);
        });
    }

    // A disc on the mask at x to one side. With opacity 0 or less no item is added at all, so it
    // is also absent from paintOrder().
    void filter(double x, double opacity)
    {
        if (opacity <= 0) {
            return;
        }
        const QPointF centre = xy(head({x, 172, 21}));
        // Half the width on screen of a disc 8.5 wide and 4 deep in half-sizes: 8.5 from the
        // front, 4 in profile. The bounds add 2 to the full size for the pen, 1 on each side.
        const double d = std::sqrt(std::pow(8.5 * m_cf, 2) + std::pow(4 * m_sf, 2));
        const double cf = m_cf;
        add(0, QStringLiteral("filtro"), ovalAt(centre, 2 * d + 2, 19),
            [centre, d, cf, opacity](QPainter &painter) {
                const OpacityScope scope(painter, std::min(opacity, 1.0));
                const QRectF oval = ovalAt(centre, 2 * d, 17);
                painter.setPen(QPen(kOrange, 2));
                painter.setBrush(kDarkGrey);
                painter.drawEllipse(oval);
                // The inner plate faces forward, so it is left out once the figure has turned
                // close to profile or beyond.
                if (cf > 0.2) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(QColor(0x7C, 0x87, 0x96));
                    painter.drawEllipse(ovalAt(centre, 0.85 * d, 7.4));
                }
            });
    }

    // Parts.

    void buildLegs()
    {
        const struct {
            const char *side;
            double x;
            const Leg &leg;
        } legs[] = {{"Dx", -11, m_right}, {"Sx", 11, m_left}};
        for (const auto &l : legs) {
            const QString s = QString::fromLatin1(l.side);
            const V hip{l.x, 96, 0};
            const Leg leg = l.leg;
            // The builder runs at once inside group(), so capturing by reference is fine here. The
            // paint closures made in it run later and must copy. Members are listed in painting
            // order, so the last one covers the joints before it.
            group(
                QStringLiteral("gamba") + s,
                [&] {
                    limb(QStringLiteral("coscia") + s, low(hip), low(leg.knee), kCoverall, 9.5);
                    limb(QStringLiteral("stinco") + s, low(leg.knee), low(leg.ankle) + V{0, 5, 0}, kCoverall, 8.5);
                    limb(QStringLiteral("nastroCaviglia") + s, low(leg.ankle) + V{0, 5, 0},
                         low(leg.ankle) + V{0, 8, 0}, kOrange, 9, Qt::FlatCap);
                    // With the ankle at height 9 and no tilt the centre is at 6 and the underside
                    // at -0.5, about ground level. A raised foot's negative tilt lowers the centre
                    // against the ankle by up to about 1 at full walk.
                    ellipsoid(QStringLiteral("stivale") + s, low(leg.ankle) + V{0, 3 * std::sin(leg.toe) - 3, 6},
                              QColor(0x2A, 0x2F, 0x37), 8.5, 6.5, 13);
                },
                0.5 * depth(low(hip)) - 20);
        }
    }

    void buildTorso()
    {
        const QPointF n = xy(up({0, 164, 2}));
        const QPointF p = xy(up({0, 94, 0}));
        const QPointF capRight = xy(up({-24, 157, 0}));
        const QPointF capLeft = xy(up({24, 157, 0}));
        // Half-widths at the shoulders and the hips, from 26 and 24 in front view to 16 and 15 in
        // profile. The outline below runs clockwise on the screen from the left shoulder.
        const double s = std::sqrt(std::pow(26 * m_cf, 2) + std::pow(16 * m_sf, 2));
        const double h = std::sqrt(std::pow(24 * m_cf, 2) + std::pow(15 * m_sf, 2));
        QPainterPath body;
        const QPointF start(n.x() - s + 6, n.y() - 5);
        body.moveTo(start);
        body.quadTo(QPointF(n.x(), n.y() - 10), QPointF(n.x() + s - 6, n.y() - 5));
        body.quadTo(QPointF(n.x() + s + 1, n.y() + 1), QPointF(n.x() + s, n.y() + 12));
        body.lineTo(p.x() + h, p.y() - 8);
        body.quadTo(QPointF(p.x() + h, p.y() + 3), QPointF(p.x(), p.y() + 4));
        body.quadTo(QPointF(p.x() - h, p.y() + 3), QPointF(p.x() - h, p.y() - 8));
        body.lineTo(n.x() - s, n.y() + 12);
        body.quadTo(QPointF(n.x() - s - 1, n.y() + 1), start);
        body.closeSubpath();
        // The control points' box always encloses the curves, so it is a cheap bound that can be
        // too large but never too small.
        const QRectF bounds =
            body.controlPointRect().united(ovalAt(capRight, 21, 21)).united(ovalAt(capLeft, 21, 21));
        add(0, QStringLiteral("busto"), bounds, [body, capRight, capLeft](QPainter &painter) {
            painter.setPen(Qt::NoPen);
            // The shoulder caps come first, so the body covers their inner halves and only the
            // outer curve shows.
            for (const QPointF &cap : {capRight, capLeft}) {
                const QRectF box = ovalAt(cap, 21, 21);
                QRadialGradient gradient(box.center() + QPointF(-0.35 * 10.5, -0.4 * 10.5), 10.5);
                gradient.setColorAt(0, lighter(kCoverall, 0.12));
                gradient.setColorAt(0.55, kCoverall);
                gradient.setColorAt(1, kCoverallShade);
                painter.setBrush(gradient);
                painter.drawEllipse(box);
            }
            const QRectF bounds = body.boundingRect();
            QLinearGradient gradient(QPointF(bounds.left(), bounds.center().y()),
                                     QPointF(bounds.right(), bounds.center().y()));
            gradient.setColorAt(0, lighter(kCoverall, 0.3));
            gradient.setColorAt(0.5, kCoverall);
            gradient.setColorAt(1, kCoverallShade);
            painter.setBrush(gradient);
            painter.drawPath(body);
        });

        // Fades with the turn: full while m_cf is at least 0.45, about 63° from the front, and
        // gone at 0.1, about 84°. Its depth of 0.5 places it over the body at 0 and under the
        // strap at 1.
        const double zipper = smoothstep(0.1, 0.45, m_cf);
        if (zipper > 0) {
            const QPointF from = xy(up({0, 162, 15.5}));
            const QPointF to = xy(up({0, 98, 15.5}));
            add(0.5, QStringLiteral("cerniera"), strokeBounds(from, to, 0.9),
                [from, to, zipper](QPainter &painter) {
                    painter.setPen(
                        QPen(withAlpha(QColor(0xB4, 0xBD, 0xCA), zipper), 1.8, Qt::SolidLine, Qt::FlatCap));
                    painter.drawLine(from, to);
                });
        }
        group(
            QStringLiteral("tracolla"),
            [&] { limb(QStringLiteral("tracolla"), up({22, 163, 13}), up({-20, 110, 15}), kStrap, 3); }, 1);
        canister(up({33, 88, -4}));
    }

    void buildArm(const QString &side, const V &shoulder, const V &elbow, const V &hand)
    {
        limb(QStringLiteral("braccio") + side, shoulder, elbow, kCoverall, 7);
        limb(QStringLiteral("avambraccio") + side, elbow, hand, kCoverall, 6);
        // The cuff starts 28% of the way from the hand to the elbow and is 8% long: on a forearm
        // of 25 units it covers 7 to 9 from the hand. Its radius of 6.3 against the arm's 6 makes
        // it stand out slightly.
        const V k = hand + (elbow - hand) * 0.28;
        limb(QStringLiteral("polso") + side, k, k + (elbow - hand) * 0.08, kOrange, 6.3, Qt::FlatCap);
        ellipsoid(QStringLiteral("guanto") + side, hand, kOrange, 7.5, 7.5, 7.5);
    }

    void buildFoggerAndArms()
    {
        group(
            QStringLiteral("attrezzoDietro"),
            [&] {
                ellipsoid(QStringLiteral("serbatoio"), gear({0, 100, 30}), QColor(0xD8, 0x43, 0x1E), 12, 8, 13);
                forwardCylinder(QStringLiteral("camera"), gear({0, 118, 12}), gear({0, 118, 50}), kSteel, 12, true);
                limb(QStringLiteral("maniglia1"), gear({0, 130, 18}), gear({0, 140, 30}), kNavy, 2);
                limb(QStringLiteral("maniglia2"), gear({0, 140, 30}), gear({0, 131, 44}), kNavy, 2);
            },
            depth(gear({0, 115, 30})) + 2.5);
        group(
            QStringLiteral("attrezzoDavanti"),
            [&] {
                forwardCylinder(QStringLiteral("canna"), gear({0, 113, 50}), gear({0, 113, 114}), kSteel, 5);
                forwardCylinder(QStringLiteral("ugello"), gear({0, 113, 114}), gear({0, 113, 122}), kDarkGrey, 8);
                // The opening is added only while the front end faces the viewer; its width
                // shrinks with m_cf like the cylinder's ends.
                if (m_cf > 0.05) {
                    const V at = gear({0, 113, 122.5});
                    const QPointF m = xy(at);
                    const double q = 8 * std::abs(m_cf);
                    add(depth(at), QStringLiteral("boccaUgello"), ovalAt(m, 2 * q, 16),
                        [m, q](QPainter &painter) {
                            painter.setPen(Qt::NoPen);
                            painter.setBrush(kDarkGrey);
                            painter.drawEllipse(ovalAt(m, 2 * q, 16));
                            painter.setBrush(kNavy);
                            painter.drawEllipse(ovalAt(m, 1.4 * q, 11));
                        });
                }
            },
            depth(gear({0, 113, 90})) + 6);

        // The hands and elbows move with the gear and the shoulders with the body, so the arms
        // take up the gear's late bob between them.
        const V rightHand = gear({-7, 136, 30});
        group(
            QStringLiteral("braccioDx"),
            [&] { buildArm(QStringLiteral("Dx"), up({-24, 157, 0}), gear({-27, 134, 14}), rightHand); },
            depth(rightHand) + 4);

        // The left arm crosses the body: hidden behind it in profile, fading
        // in over the chest as the figure turns towards the viewer.
        const V leftHand = gear({9, 120, 13});
        // Built once and referenced by both items below. The copy at -0.01 lies just behind the
        // body at 0, the one at 1.5 over the body, zipper and strap.
        auto leftArm = collect([&] { buildArm(QStringLiteral("Sx"), up({24, 157, 0}), gear({27, 132, 6}), leftHand); });
        const QRectF leftArmBounds = boundsOf(*leftArm);
        m_collect->push_back(Item{-0.01, QStringLiteral("braccioSx"), {}, leftArm, 1, leftArmBounds});
        // With the hand at depth -9, as in profile, the argument is -5 and the front copy is left
        // out; at 0 it is 4 and gives 0.5; from the front it is 17 and gives 1. While it fades in,
        // the back copy keeps whatever sticks out beyond the body solid.
        const double o = smoothstep(-1, 9, depth(leftHand) + 4);
        if (o > 0) {
            m_collect->push_back(
                Item{1.5, QStringLiteral("braccioSx(davanti)"), {}, leftArm, o, leftArmBounds});
        }
    }

    // The mask's section at height y: centre on screen and half-width.
    struct Span {
        QPointF centre;
        double halfWidth = 0;
    };

    Span maskSpan(double y) const
    {
        // A height outside the table keeps these values, the last row's section.
        double w = kMaskProfile.back().w;
        double z = kMaskProfile.back().z;
        for (std::size_t i = 0; i + 1 < kMaskProfile.size(); ++i) {
            const MaskRow &upper = kMaskProfile[i];
            const MaskRow &lower = kMaskProfile[i + 1];
            if (y <= upper.y && y >= lower.y) {
                // For y = 204, between the rows at 209 and 199, k is 0.5, so w is 19 and z is 27.
                const double k = (upper.y - y) / (upper.y - lower.y);
                w = upper.w + (lower.w - upper.w) * k;
                z = upper.z + (lower.z - upper.z) * k;
                break;
            }
        }
        // The section is taken as an oval from z = 11 to the front at z, so `a` is half its depth.
        // At y = 199 a is 9: the half-width is 20 from the front and 9 in profile.
        const double a = (z - 11) / 2;
        return {xy(head({0, y, 11 + a})), std::sqrt(std::pow(w * m_cf, 2) + std::pow(a * m_sf, 2))};
    }

    QPainterPath maskSilhouette() const
    {
        std::array<Span, 31> spans;
        for (int i = 0; i <= 30; ++i) {
            // 31 samples about 2.03 apart, from 223 down to 162.
            spans[std::size_t(i)] = maskSpan(223 - 61.0 * i / 30);
        }
        QPainterPath path;
        path.moveTo(spans[0].centre + QPointF(spans[0].halfWidth, 0));
        for (std::size_t i = 1; i < spans.size(); ++i) {
            path.lineTo(spans[i].centre + QPointF(spans[i].halfWidth, 0));
        }
        // Back up along the other edge, so the path closes without crossing itself. The test
        // decrements before the body runs, which visits index 0 and still ends with an unsigned
        // counter.
        for (std::size_t i = spans.size(); i-- > 0;) {
            path.lineTo(spans[i].centre - QPointF(spans[i].halfWidth, 0));
        }
        path.closeSubpath();
        return path;
    }

    // The face seen from the front. Everything narrows with f as the figure turns. The clip is
    // intersected, not replaced, because the caller has already clipped to the mask's outline.
    void paintFrontVisor(QPainter &painter) const
    {
        const QPointF c = xy(head({0, 198, 22}));
        const double f = std::max(m_cf, 0.05);
        const QRectF window = ovalAt(c, 35 * f, 40);
        QPainterPath windowPath;
        windowPath.addEllipse(window);

        painter.save();
        painter.setClipPath(windowPath, Qt::IntersectClip);
        painter.fillRect(window, kSkin);
        painter.save();
        // From here the face is drawn in its own coordinates around the window's centre. The slide
        // of (1 - f) * 4 is 0 facing the viewer and moves the features sideways as the head turns.
        painter.translate(c);
        painter.scale(1.4 * f, 1.4);
        painter.translate((1 - f) * 4, 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(kSkinShade, 0.6));
        painter.drawRect(QRectF(QPointF(-13, -17), QPointF(13, -10)));
        for (const double ex : {-5.5, 5.5}) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(QRectF(QPointF(ex - 3.2, -3), QPointF(ex + 3.2, 1)));
            painter.setBrush(kIris);
            painter.drawEllipse(QPointF(ex > 0 ? ex - 0.4 : ex + 0.4, -1), 1.7, 1.7);
            painter.setBrush(Qt::white);
            // Both highlights sit 0.5 to the right of their iris, as from a single light, although
            // the irises themselves are shifted 0.4 inwards in opposite directions.
            painter.drawEllipse(QPointF(ex > 0 ? ex + 0.1 : ex + 0.9, -1.7), 0.55, 0.55);
        }
        painter.setPen(QPen(kBrow, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(-9, -5.5), QPointF(-2.5, -6.5));
        painter.drawLine(QPointF(2.5, -6.5), QPointF(9, -5.5));
        QPainterPath nose;
        nose.moveTo(0, 0);
        nose.quadTo(QPointF(-2.2, 6), QPointF(-1.8, 7.5));
        nose.quadTo(QPointF(0, 8.4), QPointF(1.8, 7.5));
        painter.setPen(QPen(kSkinShade, 1.3, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(nose);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(kCheek, 0.3));
        painter.drawEllipse(QRectF(QPointF(-11, 4), QPointF(-5, 9)));
        painter.drawEllipse(QRectF(QPointF(5, 4), QPointF(11, 9)));
        painter.restore();
        // Painted after the face's coordinates are dropped, since windowPath is in figure units,
        // but still within the window's clip.
        painter.fillPath(windowPath, withAlpha(kGlass, 0.24));
        painter.restore();

        // The rim is drawn once the window's clip is gone; inside it the outer half of the pen
        // would be cut off.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kMask, 1.4));
        painter.drawEllipse(window);
        QPainterPath glare;
        const QRectF glareOval = ovalAt(c - QPointF(0, 2), 27 * f, 29);
        // Angles grow towards positive screen y (clockwise); Qt counts them
        // the other way.
        glare.arcMoveTo(glareOval, -198);
        // Starts at the left, 18° above the middle, and runs clockwise for 75.6°, ending almost at
        // the top.
        glare.arcTo(glareOval, -198, -75.6);
        painter.setPen(QPen(withAlpha(Qt::white, 0.75), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(glare);
    }

    // The face seen from the side. `sigma` is 1 when the front points right on the screen and -1
    // when it points left; it multiplies each horizontal offset, so one set of numbers serves
    // both.
    void paintProfileVisor(QPainter &painter, double sigma) const
    {
        // A point on the mask's front outline at height y, 1.5 inside it. The window, eye, nose
        // and glare all hang on it, so they follow the mask's profile.
        const auto edge = [this, sigma](double y) {
            const Span span = maskSpan(y);
            return span.centre + QPointF((span.halfWidth - 1.5) * sigma, 0);
        };
        QPainterPath window;
        window.moveTo(xy(head({0, 213, 17})));
        for (int y = 213; y >= 183; y -= 3) {
            window.lineTo(edge(y));
        }
        window.lineTo(edge(183));
        window.lineTo(xy(head({0, 183, 17})));
        window.closeSubpath();
        const QRectF b = window.boundingRect().adjusted(-2, -2, 2, 2);

        painter.save();
        painter.setClipPath(window, Qt::IntersectClip);
        painter.fillRect(b, kSkin);
        const double x0 = xy(head({0, 198, 17})).x();
        // min and max order the corners, since a negative sigma would otherwise give a rectangle
        // of negative width.
        painter.fillRect(QRectF(QPointF(std::min(x0, x0 + 4 * sigma), b.top()),
                                QPointF(std::max(x0, x0 + 4 * sigma), b.bottom())),
                         withAlpha(kSkinShade, 0.7));
        const QPointF e0 = edge(200) - QPointF(6.5 * sigma, 0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(ovalAt(e0, 4.6, 3.8));
        painter.setBrush(kIris);
        painter.drawEllipse(ovalAt(e0 + QPointF(1.1 * sigma, 0), 2.3, 3.2));
        painter.setPen(QPen(kBrow, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(e0 + QPointF(-3 * sigma, -4.5), e0 + QPointF(2.5 * sigma, -5));
        QPainterPath nose;
        nose.moveTo(edge(197) - QPointF(3 * sigma, 0));
        nose.quadTo(edge(190) - QPointF(0.6 * sigma, 0), edge(186) - QPointF(3 * sigma, 0));
        painter.setPen(QPen(kSkinShade, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(nose);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(kCheek, 0.3));
        painter.drawEllipse(ovalAt(edge(190) - QPointF(8 * sigma, 0), 6, 5));
        painter.fillRect(b, withAlpha(kGlass, 0.24));
        painter.restore();

        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kMask, 1.4));
        painter.drawPath(window);
        QPolygonF glare;
        for (int y = 210; y >= 198; y -= 3) {
            glare << edge(y) - QPointF(1.5 * sigma, 0);
        }
        painter.setPen(QPen(withAlpha(Qt::white, 0.6), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(glare);
    }

    void buildHead()
    {
        // The side turned away from the viewer: depth is -x * m_sf, so x = 16 is the far one while
        // m_sf is positive.
        const double e = m_sf >= 0 ? 16 : -16;
        group(
            QStringLiteral("testa"),
            [&] {
                ellipsoid(QStringLiteral("cappuccio"), head({0, 195, -2}), kCoverall, 25, 31, 25);
                const double straps = smoothstep(0.25, 0.6, std::abs(m_sf));
                if (straps > 0) {
                    // The straps belong to the near side, the opposite sign to `e`, and show only
                    // once the head has turned enough.
                    const double d = m_sf >= 0 ? -17 : 17;
                    const double side = d > 0 ? 1 : -1;
                    const QPointF a1 = xy(head({d, 206, 12}));
                    const QPointF b1 = xy(head({22 * side, 209, -14}));
                    const QPointF a2 = xy(head({0.9 * d, 177, 12}));
                    const QPointF b2 = xy(head({21 * side, 181, -12}));
                    const QRectF bounds = strokeBounds(a1, b1, 1.3).united(strokeBounds(a2, b2, 1.3));
                    add(0, QStringLiteral("cinghie"), bounds, [=](QPainter &painter) {
                        painter.setPen(QPen(withAlpha(kStrap, straps), 2.6, Qt::SolidLine, Qt::RoundCap));
                        painter.drawLine(a1, b1);
                        painter.drawLine(a2, b2);
                    });
                }
                // The far filter comes before the mask, which hides its inner part, and the near
                // one after it. From the front both must lie on top, so the far one is painted
                // again at the end, fading out between about 9° and 27° of turn.
                filter(e, 1);
                const QPainterPath silhouette = maskSilhouette();
                // The visor is painted inside the mask's outline.
                const QRectF maskBounds = silhouette.controlPointRect();
                add(0, QStringLiteral("maschera"), maskBounds, [silhouette](QPainter &painter) {
                    const QRectF bounds = silhouette.boundingRect();
                    QLinearGradient gradient(QPointF(bounds.left(), bounds.center().y()),
                                             QPointF(bounds.right(), bounds.center().y()));
                    gradient.setColorAt(0, lighter(kMask, 0.12));
                    gradient.setColorAt(0.5, kMask);
                    gradient.setColorAt(1, darker(kMask, 0.25));
                    painter.fillPath(silhouette, gradient);
                });
                // Crossfades the two faces between about 60° and 50° from the front: at m_cf 0.5
                // only the profile is painted, at 0.64 only the front view. This closure reads the
                // rig's members while it paints, so it needs the rig alive.
                add(0, QStringLiteral("visiera"), maskBounds, [this, silhouette](QPainter &painter) {
                    const double v = smoothstep(0.5, 0.64, m_cf);
                    painter.save();
                    painter.setClipPath(silhouette, Qt::IntersectClip);
                    if (v < 1) {
                        const OpacityScope scope(painter, 1 - v);
                        paintProfileVisor(painter, m_sf >= 0 ? 1 : -1);
                    }
                    if (v > 0) {
                        const OpacityScope scope(painter, v);
                        paintFrontVisor(painter);
                    }
                    painter.restore();
                });
                ellipsoid(QStringLiteral("valvola"), head({0, 171, 29}), kDarkGrey, 5.5, 5.5, 4);
                filter(-e, 1);
                filter(e, 1 - smoothstep(0.15, 0.45, std::abs(m_sf)));
            },
            50);
    }

    ExterminatorPose m_pose;
    // Cosine and sine of the facing, fixed for the rig's life.
    double m_cf;
    double m_sf;
    Leg m_right;
    Leg m_left;
    double m_lift = 0;
    double m_lean = 0;
    V m_gearLag;
    double m_headNod = 0;
    double m_breath = 0;
    double m_sway = 0;
    std::vector<Item> m_items;
    // Where add() and group() put new items: m_items, or a group's own vector while collect()
    // runs.
    std::vector<Item> *m_collect = &m_items;
};

} // namespace

// Paints in figure units with y pointing down from the ground, so the caller's transform sets
// place and size. The temporary rig lives to the end of its statement, which covers the closures
// that refer to it.
void ExterminatorFigure::paint(QPainter &painter, const ExterminatorPose &pose)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    Rig(pose).paint(painter);
    painter.restore();
}

// In the same coordinates as paint(), before the painter's transform; a caller placing something
// there must apply that transform too.
QPointF ExterminatorFigure::nozzle(const ExterminatorPose &pose)
{
    return Rig(pose).nozzleOnScreen();
}

// Uses the same ordered() as paint(), so the two cannot disagree on the order. Only one level of
// members is listed, and items that paint() would skip as outside the picture are included.
std::vector<ExterminatorItemInfo> ExterminatorFigure::paintOrder(const ExterminatorPose &pose)
{
    Rig rig(pose);
    std::vector<ExterminatorItemInfo> result;
    for (const Item &item : rig.ordered()) {
        ExterminatorItemInfo info{item.label, item.depth, item.opacity, {}};
        if (item.members) {
            for (const Item &member : *item.members) {
                info.members << member.label;
            }
        }
        result.push_back(std::move(info));
    }
    return result;
}
