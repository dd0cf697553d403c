// The painted scene: the figure's layout in landscape and portrait windows,
// the puff list, the join of lobes and veil at 7.2 s, and the frames of the
// timeline rendered at a desktop and a phone size, each checked for the
// shapes the timeline shows at that moment.
#include "features/splash/presentation/widgets/splash_painter.h"

#include "splash_image_checks.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace splash_checks;

QImage renderFrame(QSize size, double t)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SplashPainter(t).paint(painter, QSizeF(size));
    return image;
}

QRect around(QPointF centre, int half)
{
    return QRect(int(centre.x()) - half, int(centre.y()) - half, 2 * half, 2 * half);
}

} // namespace

TEST(SplashPainterTest, FigureLayoutFollowsTheWindow)
{
    struct Case {
        QSizeF size;
        double t;
        double unit;
        QPointF anchor;
    };
    const double landscapeUnit = 300.0 / 220;
    const Case cases[] = {
        // 1,000 × 600: 300 high, starting with its origin 95.45 left of the window.
        {{1000, 600}, 0, landscapeUnit, {-70 * landscapeUnit, 450}},
        // At 3 s and after it stands in the middle.
        {{1000, 600}, 3, landscapeUnit, {500, 450}},
        {{1000, 600}, 9, landscapeUnit, {500, 450}},
        // 400 × 900 portrait: min(324, 280) = 280 high.
        {{400, 900}, 5, 280.0 / 220, {200, 590}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        const FigureLayout layout = FigureLayout::of(c.size, c.t);
        EXPECT_NEAR(layout.unit, c.unit, 1e-9);
        EXPECT_NEAR(layout.anchor.x(), c.anchor.x(), 1e-6);
        EXPECT_NEAR(layout.anchor.y(), c.anchor.y(), 1e-6);
    }
    EXPECT_NEAR(FigureLayout::of({1000, 600}, 0).anchor.x(), -95.4545, 1e-3);

    // Gait until 2.5 s, gone by 3 s; the turn from 3.1 to 3.9 s with the
    // crouch at its deepest at 3.5 s.
    EXPECT_DOUBLE_EQ(FigureLayout::of({1000, 600}, 2.4).walk, 1);
    EXPECT_DOUBLE_EQ(FigureLayout::of({1000, 600}, 3.0).walk, 0);
    EXPECT_NEAR(FigureLayout::of({1000, 600}, 3.0).pose().facing, M_PI / 2, 1e-12);
    EXPECT_NEAR(FigureLayout::of({1000, 600}, 3.5).pose().crouch, 0.8, 1e-9);
    EXPECT_NEAR(FigureLayout::of({1000, 600}, 3.9).pose().facing, 0, 1e-9);
    // One radian of gait phase per 34.96 units walked.
    const FigureLayout walking = FigureLayout::of({1000, 600}, 1.0);
    EXPECT_NEAR(walking.stridePhase * 34.96 * walking.unit, walking.anchor.x() + 70 * walking.unit, 1e-9);
}

TEST(SplashPainterTest, PuffsAreTheSameOnEveryStart)
{
    const auto &puffs = SplashPainter::puffs();
    EXPECT_EQ(&puffs, &SplashPainter::puffs());
    for (std::size_t i = 0; i < puffs.size(); ++i) {
        const SplashPuff &p = puffs[i];
        EXPECT_GE(p.birth, 4.5 + 2.3 * double(i) / 90);
        EXPECT_LT(p.birth, 4.5 + 2.3 * double(i) / 90 + 0.05);
        EXPECT_GE(p.reach, 0.15);
        EXPECT_LT(p.reach, 1.0);
        EXPECT_GE(p.size, 0.6);
        EXPECT_LT(p.size, 1.3);
        EXPECT_GE(p.angle, 0);
        EXPECT_LT(p.angle, 2 * M_PI);
    }
    EXPECT_LT(puffs.back().birth, 6.83);
    // Two renders of one moment are identical.
    EXPECT_EQ(renderFrame({320, 200}, 5.7), renderFrame({320, 200}, 5.7));
}

TEST(SplashPainterTest, LobesAndVeilMeetWithoutAJump)
{
    const QSize size(640, 400);
    const QImage before = renderFrame(size, 7.2 - 1e-6);
    const QImage after = renderFrame(size, 7.2 + 1e-6);
    for (const QPoint at : {QPoint(2, 2), QPoint(320, 200), QPoint(637, 397), QPoint(100, 300)}) {
        SCOPED_TRACE(at.x());
        EXPECT_NEAR(brightness(before, at), brightness(after, at), 3);
        // The veil is at 0.94 of fog white: nearly white everywhere.
        EXPECT_GT(brightness(after, at), 200);
    }
}

TEST(SplashPainterTest, TimelineFrames)
{
    QDir().mkpath(QStringLiteral(VANTORO_RENDER_DIR));
    const double times[] = {0.5, 2.0, 3.1, 4.3, 5.5, 7.0, 8.5, 10.0};
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        for (const double t : times) {
            SCOPED_TRACE(QStringLiteral("%1x%2 t=%3").arg(size.width()).arg(size.height()).arg(t).toStdString());
            const QImage frame = renderFrame(size, t);
            frame.save(QStringLiteral(VANTORO_RENDER_DIR "/splash_scene_%1x%2_t%3.png")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(t, 0, 'f', 1));
            const FigureLayout layout = FigureLayout::of(QSizeF(size), t);
            const double u = layout.unit;
            // The figure's body: a box around its torso (units 90..170 above the ground).
            const QRect body(int(layout.anchor.x() - 30 * u), int(layout.anchor.y() - 170 * u), int(60 * u),
                             int(80 * u));
            const QRect corner(0, 0, size.width() / 8, size.height() / 8);
            const QPoint centre(size.width() / 2, size.height() / 2);
            if (t <= 4.3) {
                // The figure is there on an untouched ground.
                EXPECT_GT(share(frame, body, isLight), 0.15);
                EXPECT_GT(share(frame, corner, isGround), 0.99);
            }
            if (t == 0.5) {
                // Still walking in from the left.
                EXPECT_LT(layout.anchor.x(), size.width() * 0.4);
                EXPECT_EQ(share(frame, QRect(size.width() / 2, 0, size.width() / 2, size.height()), isLight), 0);
            }
            if (t == 3.1) {
                EXPECT_NEAR(layout.anchor.x(), size.width() / 2.0, 1e-6);
            }
            if (t == 4.3) {
                // Ignition: orange flashes at the nozzle.
                EXPECT_GT(share(frame, around(layout.nozzle(), int(30 * u)), isOrange), 0.1);
            }
            if (t == 5.5) {
                // Fog leaves the nozzle: lighter than the ground there, the
                // corner still mostly dark.
                EXPECT_GT(brightness(frame, layout.nozzle().toPoint()), 150);
                EXPECT_LT(brightness(frame, QPoint(2, 2)), 120);
            }
            if (t == 7.0) {
                // The fog covers the screen, the figure nearly gone under it.
                for (const QPoint at : {QPoint(2, 2), centre, QPoint(size.width() - 3, size.height() - 3)}) {
                    EXPECT_GT(brightness(frame, at), 170) << at.x() << "," << at.y();
                }
            }
            if (t == 8.5) {
                // The veil clears from the centre: less fog over the ground
                // there than at the rim, some left at both.
                const QImage ground = renderFrame(size, 10);
                const auto fog = [&](QPoint at) { return brightness(frame, at) - brightness(ground, at); };
                EXPECT_LT(fog(centre), fog(QPoint(2, 2)));
                EXPECT_GT(fog(centre), 4);
                EXPECT_GT(fog(QPoint(2, 2)), 10);
                EXPECT_EQ(share(frame, body, isOrange), 0);
            }
            if (t == 10.0) {
                // Bare ground (the logo is the view's layer, not the painter's).
                EXPECT_GT(share(frame, frame.rect(), isGround), 0.99);
            }
        }
    }
}
