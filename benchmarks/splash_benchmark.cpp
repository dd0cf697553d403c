// The splash's frame cost at 1920 × 1080 against a bare floor, in one run:
//   view   for each moment of the timeline, the time to paint what the view
//          paints per frame, through the view's own items (SplashSceneItem)
//          into images as Qt Quick's painted nodes keep them: the ground and
//          the fog into textures of a sixteenth of the size, which the GPU
//          stretches, and the figure layer at full resolution over the
//          figure's part of the scene; median of --runs means over --frames
//          frames each, and the same for each layer (ground, figure, fog);
//   full   the whole scene painted at full size into one image by one
//          painter (tests and still pictures), for comparison; median of
//          --runs single frames;
//   floor  the view's images of the same sizes, each cleared and covered
//          with one antialiased ellipse of a linear gradient by bare QPainter
//          calls, median of --runs means over --frames frames.
// The goal: every moment's view frame under 4 ms.
//
//   splash_benchmark [--runs 9] [--frames 30] [--at t]
//
// With --at only that moment's view frame is painted, for --runs × --frames
// frames (profiling). Not a test: it asserts nothing and is not run by ctest.
#include "features/splash/presentation/widgets/splash_painter.h"
#include "features/splash/presentation/widgets/splash_scene_item.h"

#include "frame_timing.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QSizeF kSize(1920, 1080);

using frame_timing::meanMs;
using frame_timing::median;

// One layer of the view: its item and the image that QQuickPaintedItem
// keeps for it, painted the way the scene graph's painted node does it
// (cleared, the painter scaled from the item's size to the texture's).
struct ViewLayer {
    SplashSceneItem item;
    QImage texture;

    explicit ViewLayer(SplashSceneItem::Layer layer) { item.setPart(layer); }

    void place(const QRectF &area)
    {
        item.setPosition(area.topLeft());
        item.setSize(area.size());
        const QSize size = item.textureSize().isEmpty()
                               ? QSize(int(std::ceil(area.width())), int(std::ceil(area.height())))
                               : item.textureSize();
        if (texture.size() != size) {
            texture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        }
    }

    // Time spent in paint() since the last reset, ns.
    qint64 spent = 0;

    void paint(double t)
    {
        QElapsedTimer timer;
        timer.start();
        paintTexture(t);
        spent += timer.nsecsElapsed();
    }

    void paintTexture(double t)
    {
        item.setTime(t);
        texture.fill(Qt::transparent);
        QPainter painter(&texture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        painter.scale(texture.width() / item.width(), texture.height() / item.height());
        item.paint(&painter);
    }
};

// The view's three layers, kept from frame to frame as the items keep their
// textures.
struct View {
    ViewLayer background{SplashSceneItem::Layer::Background};
    ViewLayer figure{SplashSceneItem::Layer::Figure};
    ViewLayer fog{SplashSceneItem::Layer::Fog};

    View()
    {
        background.place(QRectF(QPointF(0, 0), kSize));
        fog.place(QRectF(QPointF(0, 0), kSize));
        figure.item.setSceneSize(kSize);
    }

    void paintFrame(double t)
    {
        const SplashPainter scene(t);
        background.paint(t);
        if (scene.figureVisible()) {
            // The figure's item covers only the figure's part of the scene.
            figure.place(scene.figureBounds(kSize));
            figure.paint(t);
        }
        if (scene.fogVisible()) {
            fog.paint(t);
        }
    }

    // The floor: each texture cleared and covered by one gradient ellipse.
    void paintFloor()
    {
        for (QImage *image : {&background.texture, &figure.texture, &fog.texture}) {
            image->fill(Qt::transparent);
            QPainter p(image);
            const QRectF area(image->rect());
            QLinearGradient gradient(area.topLeft(), area.bottomRight());
            gradient.setColorAt(0, QColor(0xF3, 0xF5, 0xF8));
            gradient.setColorAt(1, QColor(0xC9, 0xD0, 0xDA));
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(gradient);
            p.drawEllipse(area);
        }
    }
};

double option(int argc, char **argv, const char *name, double fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == name) {
            return QByteArray(argv[i + 1]).toDouble();
        }
    }
    return fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const int runs = std::max(1, int(option(argc, argv, "--runs", 9)));
    const int frames = std::max(1, int(option(argc, argv, "--frames", 30)));
    const double at = option(argc, argv, "--at", -1);
    View view;
    if (at >= 0) {
        const double ms = meanMs(runs * frames, [&](int i) { view.paintFrame(at + (i % frames) * 1e-4); });
        std::printf("t %.2f s: view frame %.2f ms (mean of %d)\n", at, ms, runs * frames);
        return 0;
    }

    QImage whole(kSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    std::printf("1920 x 1080, medians of %d runs (view, its layers and floor: means over %d frames)\n", runs,
                frames);
    std::printf("%6s %10s %8s %8s %8s %10s %10s %8s\n", "t (s)", "view (ms)", "ground", "figure", "fog",
                "full (ms)", "floor (ms)", "/ floor");
    double worst = 0;
    double worstAt = 0;
    std::vector<double> floors;
    for (const double t : {0.5, 2.0, 3.1, 3.5, 4.3, 5.0, 5.5, 6.0, 6.5, 7.0, 7.5, 8.5, 10.0}) {
        std::vector<double> viewMs;
        std::vector<double> layerMs[3];
        std::vector<double> fullMs;
        std::vector<double> floorMs;
        ViewLayer *const layers[3] = {&view.background, &view.figure, &view.fog};
        // The runs of the three interleave, so that a busy spell of the host
        // weighs on all of them alike.
        for (int run = 0; run < runs; ++run) {
            for (ViewLayer *layer : layers) {
                layer->spent = 0;
            }
            viewMs.push_back(meanMs(frames, [&](int i) { view.paintFrame(t + i * 1e-4); }));
            for (int l = 0; l < 3; ++l) {
                layerMs[l].push_back(layers[l]->spent / 1e6 / frames);
            }
            fullMs.push_back(meanMs(1, [&](int) {
                QPainter painter(&whole);
                SplashPainter(t + run * 1e-4).paint(painter, kSize);
            }));
            floorMs.push_back(meanMs(frames, [&](int) { view.paintFloor(); }));
        }
        const double v = median(viewMs);
        const double f = median(floorMs);
        floors.push_back(f);
        if (v > worst) {
            worst = v;
            worstAt = t;
        }
        std::printf("%6.1f %10.2f %8.2f %8.2f %8.2f %10.2f %10.2f %7.1fx\n", t, v, median(layerMs[0]),
                    median(layerMs[1]), median(layerMs[2]), median(fullMs), f, v / f);
    }
    const double floor = median(floors);
    std::printf("worst view frame: %.2f ms at %.1f s (%.1fx the floor of %.2f ms)\n", worst, worstAt,
                worst / floor, floor);
    return 0;
}
