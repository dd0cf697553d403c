// The splash's frame cost at 1920 × 1080: for each moment of the timeline,
// the time to paint what the view paints per frame (the ground and the fog
// into textures of a sixteenth of the size, which the GPU stretches, and the
// figure layer at full resolution over the figure's part of the scene), and, for comparison, the whole scene painted
// at full size into one image. Run by hand; prints milliseconds per frame.
#include "features/splash/presentation/widgets/splash_painter.h"
#include "features/splash/presentation/widgets/splash_scene_item.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Paints one layer the way QQuickPaintedItem does with a texture of
// `scale` × the size: cleared, with the painter scaled to the item's size.
void paintLayer(QImage &target, double scale, const std::function<void(QPainter &)> &paint)
{
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.scale(scale, scale);
    paint(painter);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QSizeF size(1920, 1080);
    const double soft = SplashSceneItem::kSoftLayerScale;
    QImage background(int(std::ceil(size.width() * soft)), int(std::ceil(size.height() * soft)),
                      QImage::Format_ARGB32_Premultiplied);
    QImage fog = background;
    QImage figure;
    QImage whole(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    const int frames = 60;
    std::printf("%6s %14s %14s\n", "t (s)", "view (ms)", "full (ms)");
    double worst = 0;
    for (const double t : {0.5, 2.0, 3.1, 3.5, 4.3, 5.0, 5.5, 6.0, 6.5, 7.0, 7.5, 8.5, 10.0}) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < frames; ++i) {
            const SplashPainter scene(t + i * 1e-4);
            paintLayer(background, soft, [&](QPainter &p) { scene.paintBackground(p, size); });
            if (scene.figureVisible()) {
                // The figure's item covers only the figure's part of the scene.
                const QRectF bounds = scene.figureBounds(size);
                if (figure.size() != bounds.size().toSize()) {
                    figure = QImage(bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
                }
                paintLayer(figure, 1, [&](QPainter &p) {
                    p.translate(-bounds.topLeft());
                    scene.paintFigureLayer(p, size, true);
                });
            }
            if (scene.fogVisible()) {
                paintLayer(fog, soft, [&](QPainter &p) { scene.paintFog(p, size); });
            }
        }
        const double view = timer.nsecsElapsed() / 1e6 / frames;
        timer.restart();
        for (int i = 0; i < 5; ++i) {
            QPainter painter(&whole);
            SplashPainter(t + i * 1e-4).paint(painter, size);
        }
        const double full = timer.nsecsElapsed() / 1e6 / 5;
        worst = std::max(worst, view);
        std::printf("%6.1f %14.2f %14.2f\n", t, view, full);
    }
    std::printf("worst view frame: %.2f ms\n", worst);
    return 0;
}
