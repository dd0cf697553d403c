// The PDF view's zoom: its range, the double tap, and the scroll position
// that keeps the point under the fingers in place.
#include "shared/widgets/pdf_zoom.h"

#include <gtest/gtest.h>

#include <limits>

TEST(PdfZoomTest, RangeAndDoubleTap)
{
    const struct {
        qreal zoom;
        qreal clamped;
        qreal afterDoubleTap;
    } cases[] = {
        {1, 1, 2.5},         {0.4, 1, 2.5}, {2.5, 2.5, 1},
        {1.005, 1.005, 2.5}, {7, 3, 1},     {std::numeric_limits<qreal>::quiet_NaN(), 1, 2.5},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(PdfZoom::clamp(c.zoom), c.clamped) << c.zoom;
        EXPECT_DOUBLE_EQ(PdfZoom::afterDoubleTap(c.zoom), c.afterDoubleTap) << c.zoom;
    }
}

TEST(PdfZoomTest, TheTappedPointStaysUnderTheFinger)
{
    const struct {
        QPointF content;
        QPointF view;
        qreal from;
        qreal to;
        QPointF expected;
    } cases[] = {
        // The view's middle of an unscrolled page, zoomed in 2.5 times.
        {{0, 0}, {200, 300}, 1, 2.5, {300, 450}},
        // Back from a scrolled, zoomed page: the same point again.
        {{300, 450}, {200, 300}, 2.5, 1, {0, 0}},
        // Zooming out near the top left never scrolls before the start.
        {{10, 10}, {5, 5}, 3, 1, {0, 0}},
        // Beyond the range, the clamped zoom counts.
        {{0, 0}, {100, 100}, 1, 9, {200, 200}},
    };
    for (const auto &c : cases) {
        const QPointF at = PdfZoom::keepPoint(c.content, c.view, c.from, c.to);
        EXPECT_NEAR(at.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(at.y(), c.expected.y(), 1e-9);
    }
}
