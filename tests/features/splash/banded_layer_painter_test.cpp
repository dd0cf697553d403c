// The layers painted in bands on several threads against the same layers
// painted at once on the test's thread: the figure layer (with the shadow,
// the ignition flashes and the culling of the parts outside a band) and the
// fog in its small texture, at several moments, band counts, a device pixel
// ratio of 2, a clipped painter and a pixmap for a target.
#include "features/splash/presentation/widgets/banded_layer_painter.h"
#include "features/splash/presentation/widgets/splash_painter.h"
#include "features/splash/presentation/widgets/splash_scene_item.h"

#include "splash_image_checks.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

namespace {

using splash_checks::maxDifference;

enum class Layer { Figure, Fog };

struct Target {
    QImage image;
    // The painter's transform, as the view's item sets it.
    QTransform transform;
};

// The image the view's item paints `layer` into at time t in a scene of
// `scene` size, and the transform from scene coordinates.
Target targetFor(Layer layer, const QSizeF &scene, double t, double ratio)
{
    if (layer == Layer::Fog) {
        const double k = SplashSceneItem::kSoftLayerScale;
        QImage image(int(std::ceil(scene.width() * k)), int(std::ceil(scene.height() * k)),
                     QImage::Format_ARGB32_Premultiplied);
        return {image, QTransform::fromScale(k, k)};
    }
    const QRectF bounds = SplashPainter(t).figureBounds(scene);
    QImage image((bounds.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    return {image, QTransform::fromTranslate(-bounds.x(), -bounds.y())};
}

// The layer painted into the image of targetFor() or, with `onPixmap`, into
// a pixmap of its size, read back as an image.
QImage paintLayer(BandedLayerPainter &bands, Layer layer, const QSizeF &scene, double t, double ratio,
                  const QRectF &clip, bool onPixmap = false)
{
    Target target = targetFor(layer, scene, t, ratio);
    target.image.fill(Qt::transparent);
    QPixmap pixmap;
    if (onPixmap) {
        pixmap = QPixmap(target.image.size());
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
    }
    QPainter painter;
    painter.begin(onPixmap ? static_cast<QPaintDevice *>(&pixmap) : &target.image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setTransform(target.transform);
    if (!clip.isNull()) {
        painter.setClipRect(clip);
    }
    const SplashPainter frame(t);
    bands.paint(painter, [&](QPainter &band) {
        if (layer == Layer::Figure) {
            frame.paintFigureLayer(band, scene, true);
        } else {
            frame.paintFog(band, scene);
        }
    });
    painter.end();
    return onPixmap ? pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) : target.image;
}

int paintedPixels(const QImage &image)
{
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        painted += int(std::count_if(line, line + image.width(), [](QRgb p) { return qAlpha(p) > 0; }));
    }
    return painted;
}

} // namespace

TEST(BandedLayerPainterTest, BandsPaintWhatOnePainterPaints)
{
    struct Case {
        const char *name;
        Layer layer;
        QSizeF scene;
        double t;
        int bands;
        double ratio = 1;
        QRectF clip = {};
        bool onPixmap = false;
    };
    const Case cases[] = {
        // Walking in profile, turning in the crouch, the ignition flashes
        // reaching past the figure, fading under the fog.
        {"walking", Layer::Figure, {1920, 1080}, 0.5, 8},
        {"turning", Layer::Figure, {1920, 1080}, 3.5, 8},
        {"ignition", Layer::Figure, {1280, 800}, 4.3, 3},
        {"fading", Layer::Figure, {390, 844}, 6.8, 5},
        {"two device pixels per pixel", Layer::Figure, {1280, 800}, 3.1, 8, 2},
        // The clip is the scene's; the figure's item starts at its bounds.
        {"clipped", Layer::Figure, {1280, 800}, 2.0, 8, 1, {500, 350, 150, 120}},
        // Qt Quick's software renderer paints into pixmaps.
        {"on a pixmap", Layer::Figure, {1280, 800}, 3.9, 8, 1, {}, true},
        {"on a pixmap with a clip", Layer::Figure, {1280, 800}, 2.0, 4, 2, {500, 350, 150, 120}, true},
        {"puffs", Layer::Fog, {1920, 1080}, 5.5, 4},
        {"puffs and lobes", Layer::Fog, {1920, 1080}, 7.0, 4},
        {"veil", Layer::Fog, {390, 844}, 8.0, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BandedLayerPainter banded(c.bands);
        const int rows = targetFor(c.layer, c.scene, c.t, c.ratio).image.height();
        ASSERT_EQ(banded.bandsFor(rows), std::min(c.bands, rows / BandedLayerPainter::kMinBandRows));
        ASSERT_GT(banded.bandsFor(rows), 1);
        BandedLayerPainter single(1);
        const QImage expected = paintLayer(single, c.layer, c.scene, c.t, c.ratio, c.clip);
        const QImage actual = paintLayer(banded, c.layer, c.scene, c.t, c.ratio, c.clip, c.onPixmap);
        // Something to compare: the layer covers a good part of its image
        // (the clip a small one).
        EXPECT_GT(paintedPixels(expected),
                  expected.width() * expected.height() / (c.clip.isNull() ? 20 : 200));
        EXPECT_LE(maxDifference(expected, actual), 2);
        // The images stay the bands' targets from frame to frame.
        EXPECT_EQ(
            maxDifference(actual, paintLayer(banded, c.layer, c.scene, c.t, c.ratio, c.clip, c.onPixmap)), 0);
    }
}

TEST(BandedLayerPainterTest, PaintsDirectlyWhereBandsCannotHelp)
{
    // Fewer rows than two bands need, a device that is neither an image nor
    // a pixmap, a clip that is no rectangle: one call with the caller's
    // painter.
    BandedLayerPainter bands(8);
    QImage small(200, 2 * BandedLayerPainter::kMinBandRows - 1, QImage::Format_ARGB32_Premultiplied);
    QPicture picture;
    QImage clipped(200, 200, QImage::Format_ARGB32_Premultiplied);
    for (QPaintDevice *device : std::initializer_list<QPaintDevice *>{&small, &picture, &clipped}) {
        QPainter painter(device);
        if (device == &clipped) {
            QPainterPath round;
            round.addEllipse(QRectF(20, 20, 160, 160));
            painter.setClipPath(round);
        }
        int calls = 0;
        bands.paint(painter, [&](QPainter &band) {
            ++calls;
            EXPECT_EQ(&band, &painter);
        });
        EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(bands.bandsFor(small.height()), 1);
    EXPECT_EQ(bands.bandsFor(0), 1);
}
