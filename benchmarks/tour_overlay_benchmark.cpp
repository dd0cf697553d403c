// One frame of the running guided tour at 1920 × 1080 while the spotlight
// glides from one element to the next, against a bare floor, in one run:
//   frame  what the overlay does per frame: the anchor measured through the
//          registry into the overlay's coordinates (a nested, scrolled item
//          among the carriers of its id), the hole interpolated, and the
//          backdrop painted (dim with the hole, the pre-blurred glow) into an
//          image of the window's size, as Qt Quick's painted node keeps it;
//   floor  the same image filled with the dim colour by one bare QPainter
//          fillRect.
// Printed as medians of --runs means over --frames frames, and their ratio.
//
//   tour_overlay_benchmark [--runs 9] [--frames 60]
//
// Not a test: it asserts nothing and is not run by ctest.
#include "core/tour/tour_anchor.h"
#include "core/tour/tour_anchor_registry.h"
#include "features/tour/presentation/tour_spotlight_painter.h"

#include "frame_timing.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using frame_timing::meanMs;
using frame_timing::median;

int argument(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = argument(args, QStringLiteral("--runs"), 9);
    const int frames = argument(args, QStringLiteral("--frames"), 60);

    QQuickWindow window;
    window.resize(1920, 1080);
    QQuickItem *overlay = new QQuickItem(window.contentItem());
    overlay->setSize(QSizeF(1920, 1080));
    // The element: a sidebar entry three levels down in a moved list, and a
    // hidden twin (the bottom bar's) under the same id.
    QQuickItem *list = new QQuickItem(window.contentItem());
    list->setPosition(QPointF(0, 140));
    list->setSize(QSizeF(280, 900));
    QQuickItem *content = new QQuickItem(list);
    content->setY(-40);
    auto *entry = new TourAnchor(content);
    entry->setPosition(QPointF(0, 300));
    entry->setSize(QSizeF(280, 48));
    entry->setAnchorId(QStringLiteral("office.nav.calendario"));
    QQuickItem *hiddenBar = new QQuickItem(window.contentItem());
    hiddenBar->setVisible(false);
    auto *twin = new TourAnchor(hiddenBar);
    twin->setSize(QSizeF(80, 64));
    twin->setAnchorId(QStringLiteral("office.nav.calendario"));
    const std::shared_ptr<TourAnchorRegistry> registry = TourAnchorRegistry::current();
    const TourAnchorId id = TourAnchorId::fromValue(QStringLiteral("office.nav.calendario"));
    const QRectF from(230, 120, 1680, 340);

    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QColor dim(0x06, 0x0B, 0x18);
    dim.setAlphaF(0.86);

    std::vector<double> frameMs;
    std::vector<double> floorMs;
    for (int run = 0; run < runs; ++run) {
        frameMs.push_back(meanMs(frames, [&](int i) {
            const std::optional<QRectF> target = registry->rectOf(id, overlay);
            const qreal t = qreal(i % 25) / 25;
            const QRectF to = target ? target->adjusted(-6, -6, 6, 6) : from;
            const QRectF hole(QPointF(from.left() + (to.left() - from.left()) * t,
                                      from.top() + (to.top() - from.top()) * t),
                              QPointF(from.right() + (to.right() - from.right()) * t,
                                      from.bottom() + (to.bottom() - from.bottom()) * t));
            image.fill(Qt::transparent);
            QPainter painter(&image);
            TourSpotlightPainter::paintBackdrop(painter, QSizeF(1920, 1080), &hole, 14);
        }));
        floorMs.push_back(meanMs(frames, [&](int) {
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.fillRect(QRectF(0, 0, 1920, 1080), dim);
        }));
    }
    const double frame = median(frameMs);
    const double floor = median(floorMs);
    std::printf("tour overlay frame at 1920x1080: %.3f ms (measure + glide + backdrop)\n", frame);
    std::printf("bare QPainter fill:               %.3f ms\n", floor);
    std::printf("ratio frame / floor:              %.2f\n", frame / floor);
    return 0;
}
