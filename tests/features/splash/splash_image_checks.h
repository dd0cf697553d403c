// Pixel helpers of the splash tests: colour classes of the scene, the
// share of pixels of a class inside a region and the difference of two
// pictures.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace splash_checks {

// The technician's coverall (near white, a touch of blue) or the fog at full
// strength are both "light".
inline bool isLight(const QColor &c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

inline bool isOrange(const QColor &c)
{
    return c.red() > 200 && c.green() > 60 && c.green() < 160 && c.blue() < 110;
}

// The navy ground, untouched by fog or figure.
inline bool isGround(const QColor &c)
{
    return c.red() < 40 && c.green() < 50 && c.blue() < 80 && c.blue() > c.red();
}

inline double share(const QImage &image, QRect region, const std::function<bool(const QColor &)> &test)
{
    region = region.intersected(image.rect());
    if (region.isEmpty()) {
        return 0;
    }
    int hits = 0;
    int total = 0;
    for (int y = region.top(); y <= region.bottom(); y += 2) {
        for (int x = region.left(); x <= region.right(); x += 2) {
            ++total;
            if (test(image.pixelColor(x, y))) {
                ++hits;
            }
        }
    }
    return double(hits) / total;
}

// The largest difference of one channel (alpha included) between two
// images of one size in a 32-bit format.
inline int maxDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            worst =
                std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                          std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
        }
    }
    return worst;
}

inline int brightness(const QImage &image, QPoint at)
{
    const QColor c = image.pixelColor(at);
    return (c.red() + c.green() + c.blue()) / 3;
}

} // namespace splash_checks
