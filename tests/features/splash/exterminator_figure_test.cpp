// The exterminator figure: which parts are drawn, in what order, at the turn
// angles that matter (profile, front, between), the standing pose's height,
// the parts left out of a part of the picture, and pictures of the figure at
// several turns checked by their colours.
#include "features/splash/presentation/widgets/exterminator_figure.h"

#include "splash_image_checks.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

const ExterminatorItemInfo *find(const std::vector<ExterminatorItemInfo> &items, const QString &label)
{
    const auto it = std::find_if(items.begin(), items.end(), [&](const auto &i) { return i.label == label; });
    return it == items.end() ? nullptr : &*it;
}

int indexOf(const std::vector<ExterminatorItemInfo> &items, const QString &label)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].label == label) {
            return int(i);
        }
    }
    return -1;
}

QImage render(const ExterminatorPose &pose)
{
    QImage image(360, 520, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x0A, 0x11, 0x28));
    QPainter painter(&image);
    painter.translate(180, 490);
    painter.scale(2, 2);
    ExterminatorFigure::paint(painter, pose);
    return image;
}

bool isSkin(const QColor &c)
{
    return c.red() > 170 && c.green() > 130 && c.green() < 205 && c.blue() > 100 && c.blue() < 185 &&
           c.red() > c.blue() + 25;
}

bool isMaskDark(const QColor &c)
{
    return c.red() < 70 && c.green() < 75 && c.blue() < 85 && c.blue() >= c.red();
}

} // namespace

TEST(ExterminatorFigureTest, PartsShownAtEachTurn)
{
    struct Case {
        const char *name;
        double facing;
        bool zipper;
        bool nozzleMouth;
        bool straps;
        bool leftArmInFront;
        int filtersAfterMask; // filters of the head group drawn after the mask
    };
    const Case cases[] = {
        // In profile the left arm only stands behind the body, no zipper,
        // no nozzle mouth; the straps show; the far filter only behind the mask.
        {"profile", kPi / 2, false, false, true, false, 1},
        // From the front: no straps, both filters over the mask, the left
        // arm in front at full strength.
        {"front", 0, true, true, false, true, 2},
        {"three quarters", kPi / 4, true, true, true, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = ExterminatorFigure::paintOrder({c.facing, 0, 0, 0, 0});
        EXPECT_EQ(find(items, "cerniera") != nullptr, c.zipper);
        ASSERT_TRUE(find(items, "braccioSx"));
        EXPECT_DOUBLE_EQ(find(items, "braccioSx")->depth, -0.01);
        EXPECT_EQ(find(items, "braccioSx(davanti)") != nullptr, c.leftArmInFront);
        const auto *front = find(items, "attrezzoDavanti");
        ASSERT_TRUE(front);
        EXPECT_EQ(front->members.contains("boccaUgello"), c.nozzleMouth);
        const auto *head = find(items, "testa");
        ASSERT_TRUE(head);
        EXPECT_EQ(head->members.contains("cinghie"), c.straps);
        const int mask = int(head->members.indexOf("maschera"));
        ASSERT_GE(mask, 0);
        EXPECT_EQ(head->members.mid(mask).count("filtro"), c.filtersAfterMask);
        EXPECT_EQ(head->members.first(), "cappuccio");
        EXPECT_EQ(head->members.indexOf("visiera"), mask + 1);
    }
    const auto front = ExterminatorFigure::paintOrder({0, 0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(find(front, "braccioSx(davanti)")->opacity, 1.0);
    EXPECT_EQ(find(front, "braccioSx(davanti)")->members, find(front, "braccioSx")->members);
    EXPECT_EQ(find(front, "braccioSx")->members,
              QStringList({"braccioSx", "avambraccioSx", "polsoSx", "guantoSx"}));
}

TEST(ExterminatorFigureTest, PaintedBackToFrontWithEqualDepthsInBuildOrder)
{
    for (const double facing : {kPi / 2, kPi / 3, 0.0, -kPi / 4}) {
        SCOPED_TRACE(facing);
        const auto items = ExterminatorFigure::paintOrder({facing, 1.3, 0.6, 0.2, 1.0});
        for (std::size_t i = 1; i < items.size(); ++i) {
            EXPECT_LE(items[i - 1].depth, items[i].depth) << items[i].label.toStdString();
        }
        EXPECT_EQ(items.back().label == "testa" || items.back().label == "attrezzoDavanti", true);
    }
    // Facing the viewer both legs have the same depth: the right one first.
    const auto front = ExterminatorFigure::paintOrder({0, 0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(find(front, "gambaDx")->depth, find(front, "gambaSx")->depth);
    EXPECT_LT(indexOf(front, "gambaDx"), indexOf(front, "gambaSx"));
    // In profile the nearer (right) leg is drawn last.
    const auto profile = ExterminatorFigure::paintOrder({kPi / 2, 0, 0, 0, 0});
    EXPECT_GT(indexOf(profile, "gambaDx"), indexOf(profile, "gambaSx"));
    EXPECT_LT(indexOf(profile, "tanica"), indexOf(profile, "busto"));
}

TEST(ExterminatorFigureTest, StandingPoseLiftsTheBodyOverStraightLegs)
{
    // Walk 0, crouch 0: the knee hangs straight under the hip at 50 and the
    // shin bends by 0.04, so the ankle is at 50 − 46 cos 0.04 = 4.037 and the
    // body rises by 4.963 to put it at 9; in profile the nozzle (0, 113, 122)
    // shows at (122, −117.963).
    const QPointF nozzle = ExterminatorFigure::nozzle({kPi / 2, 0, 0, 0, 0});
    EXPECT_NEAR(nozzle.x(), 122, 1e-9);
    EXPECT_NEAR(nozzle.y(), -(113 + 9 - (96 - 46 - 46 * std::cos(0.04))), 1e-9);
    EXPECT_NEAR(nozzle.y(), -117.963, 1e-3);
    // From the front the nozzle stands on the body's axis.
    EXPECT_NEAR(ExterminatorFigure::nozzle({0, 0, 0, 0, 0}).x(), 0, 1e-9);
    // Standing, breathing moves the nozzle with time; walking it follows the gait.
    EXPECT_NE(ExterminatorFigure::nozzle({0, 0, 0, 0, 0.8}), ExterminatorFigure::nozzle({0, 0, 0, 0, 0}));
    EXPECT_NE(ExterminatorFigure::nozzle({kPi / 2, 1, 1, 0, 0}), ExterminatorFigure::nozzle({kPi / 2, 2, 1, 0, 0}));
}

TEST(ExterminatorFigureTest, PartsOutsideTheImageAreLeftOutAndNothingElse)
{
    // Narrow windows onto render()'s picture, every few rows and columns,
    // each painted as an image of its own or as a clip of the whole picture:
    // each shows what the whole picture shows there, so no part is left out
    // of a window that it reaches into (round caps, pens, flashes of
    // antialiasing at the rims included).
    struct Case {
        const char *name;
        ExterminatorPose pose;
        bool asClip;
    };
    const Case cases[] = {
        {"profile", {kPi / 2, 0, 0, 0, 0}, false},
        {"walking", {kPi / 2, 2.0, 1, 0, 0}, false},
        {"turning in the crouch", {kPi / 4, 0, 0, 0.8, 0}, false},
        {"front", {0, 0, 0, 0, 1.5}, false},
        {"front, clipped", {0, 0, 0, 0, 1.5}, true},
    };
    const auto paintWindow = [](const ExterminatorPose &pose, const QRect &window, bool asClip) {
        QImage image(asClip ? QSize(360, 520) : window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x0A, 0x11, 0x28));
        QPainter painter(&image);
        if (asClip) {
            painter.setClipRect(window);
        } else {
            painter.translate(-window.topLeft());
        }
        painter.translate(180, 490);
        painter.scale(2, 2);
        ExterminatorFigure::paint(painter, pose);
        painter.end();
        return asClip ? image.copy(window) : image;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage whole = render(c.pose);
        QList<QRect> windows;
        for (int y = 0; y < whole.height(); y += 5) {
            windows << QRect(0, y, whole.width(), 2);
        }
        for (int x = 0; x < whole.width(); x += 5) {
            windows << QRect(x, 0, 2, whole.height());
        }
        QStringList wrong;
        for (const QRect &window : windows) {
            // Qt rasterises an edge a few levels differently here and there
            // where it meets a small image's border; a part left out differs
            // by far more.
            if (splash_checks::maxDifference(paintWindow(c.pose, window, c.asClip), whole.copy(window)) > 8) {
                wrong << QStringLiteral("%1,%2 %3x%4")
                             .arg(window.x())
                             .arg(window.y())
                             .arg(window.width())
                             .arg(window.height());
            }
        }
        EXPECT_EQ(wrong.join(QStringLiteral("; ")).toStdString(), "");
    }
}

TEST(ExterminatorFigureTest, PicturesAtSeveralTurns)
{
    using namespace splash_checks;
    struct Case {
        const char *name;
        ExterminatorPose pose;
        // The visor's skin: seen from the front, or through the profile
        // window towards the right of the head.
        QRect skinRegion;
    };
    // Figure units ×2 from the ground origin at (180, 490): the head spans
    // roughly y 160..230 units, i.e. pixels 30..170.
    const Case cases[] = {
        {"profile", {kPi / 2, 0, 0, 0, 0}, QRect(180 + 20, 490 - 2 * 215, 60, 70)},
        {"turn60", {kPi / 3, 0, 0, 0.3, 0}, QRect(180, 490 - 2 * 215, 70, 70)},
        {"turn30", {kPi / 6, 0, 0, 0.6, 0}, QRect(180 - 20, 490 - 2 * 215, 70, 70)},
        {"front", {0, 0, 0, 0, 0}, QRect(180 - 30, 490 - 2 * 215, 60, 70)},
        {"walking", {kPi / 2, 2.0, 1, 0, 0}, QRect(180 + 20, 490 - 2 * 215, 60, 70)},
    };
    QDir().mkpath(QStringLiteral(VANTORO_RENDER_DIR));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = render(c.pose);
        image.save(QStringLiteral(VANTORO_RENDER_DIR "/exterminator_%1.png").arg(QLatin1String(c.name)));
        // Coverall on the body, orange gloves and bands, the dark mask, skin
        // behind the visor, and the navy ground left around the figure.
        EXPECT_GT(share(image, QRect(130, 490 - 2 * 150, 100, 100), isLight), 0.2);
        EXPECT_GT(share(image, image.rect(), isOrange), 0.003);
        EXPECT_GT(share(image, QRect(100, 490 - 2 * 230, 200, 160), isMaskDark), 0.02);
        EXPECT_GT(share(image, c.skinRegion, isSkin), 0.01);
        EXPECT_GT(share(image, QRect(0, 0, 60, 520), isGround), 0.95);
        // Boots near the ground.
        EXPECT_GT(share(image, QRect(100, 490 - 2 * 12, 160, 24), [](const QColor &col) {
                      return col.red() < 60 && col.green() < 65 && col.blue() < 75;
                  }),
                  0.1);
    }
}
