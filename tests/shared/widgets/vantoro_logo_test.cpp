// The logo drawn in code: its proportions follow the size, the wordmark's
// colour defaults to navy, and the pictures at 24, 120 and 512 pixels are
// written to <build>/renders/ for a person to look at.
#include "shared/widgets/shield_target_painter.h"
#include "shared/widgets/vantoro_logo_widget.h"

#include "core/theme/app_colors.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <iostream>

namespace {

bool isOrange(const QColor &c)
{
    return c.alpha() > 240 && std::abs(c.red() - 0xFF) < 12 && std::abs(c.green() - 0x6B) < 12 &&
           std::abs(c.blue() - 0x35) < 12;
}

bool isWhite(const QColor &c)
{
    return c.alpha() > 240 && c.red() > 245 && c.green() > 245 && c.blue() > 245;
}

} // namespace

TEST(VantoroLogoTest, MarkProportionsFollowTheWidth)
{
    // At size 100: shield from x 8 to 92 and y 0 to 100; ring of radius 20
    // and stroke 5 around (50, 46); ticks reaching 9 beyond the ring and 3
    // into it; a dot of radius 3.5.
    const QImage mark = VantoroLogoWidget::renderMark(100);
    ASSERT_EQ(mark.size(), QSize(100, 100));
    const struct {
        QPoint at;
        const char *expect; // "orange", "white" or "outside"
    } probes[] = {
        {{50, 3}, "orange"},  {{9, 50}, "orange"},   {{91, 50}, "orange"},
        {{6, 50}, "outside"}, {{94, 50}, "outside"}, {{50, 98}, "orange"},
        {{9, 96}, "outside"}, {{50, 26}, "white"}, // ring top
        {{30, 46}, "white"},  {{70, 46}, "white"},   {{50, 66}, "white"},
        {{50, 34}, "orange"}, // inside the ring
        {{50, 19}, "white"},  {{50, 12}, "orange"},  {{50, 46}, "white"},
        {{50, 41}, "orange"}, // tick, dot
        {{22, 46}, "white"},  {{78, 46}, "white"},   {{41, 40}, "orange"},
    };
    for (const auto &probe : probes) {
        const QColor c = mark.pixelColor(probe.at);
        const std::string what = probe.expect;
        if (what == "orange") {
            EXPECT_TRUE(isOrange(c)) << probe.at.x() << "," << probe.at.y() << " "
                                     << c.name(QColor::HexArgb).toStdString();
        } else if (what == "white") {
            EXPECT_TRUE(isWhite(c)) << probe.at.x() << "," << probe.at.y() << " "
                                    << c.name(QColor::HexArgb).toStdString();
        } else {
            EXPECT_LT(c.alpha(), 100) << probe.at.x() << "," << probe.at.y();
        }
    }
    // The shadow falls below the shield, in its own orange-brown.
    const QColor shadow = mark.pixelColor(50, 99);
    EXPECT_GT(shadow.alpha(), 0);
}

TEST(VantoroLogoTest, LayoutScalesWithTheSize)
{
    const VantoroLogoLayout stacked = VantoroLogoWidget::layout(100, true);
    EXPECT_EQ(stacked.mark.size(), QSizeF(100, 100));
    EXPECT_DOUBLE_EQ(stacked.wordmark.top() - stacked.mark.bottom(), 22);
    EXPECT_DOUBLE_EQ(stacked.wordmark.height(), 46);
    EXPECT_DOUBLE_EQ(stacked.total.height(), 168);
    EXPECT_DOUBLE_EQ(stacked.mark.center().x(), stacked.wordmark.center().x());
    EXPECT_GE(stacked.total.width(), stacked.wordmark.width());

    const VantoroLogoLayout row = VantoroLogoWidget::layout(100, false);
    EXPECT_DOUBLE_EQ(row.wordmark.left() - row.mark.right(), 30);
    EXPECT_DOUBLE_EQ(row.mark.center().y(), row.wordmark.center().y());
    EXPECT_DOUBLE_EQ(row.total.height(), 100);
    EXPECT_DOUBLE_EQ(row.total.width(), row.wordmark.right());

    // Every size keeps the proportions of size 100.
    const VantoroLogoLayout small = VantoroLogoWidget::layout(24, true);
    EXPECT_NEAR(small.total.width() / 24, stacked.total.width() / 100, 1e-9);
    EXPECT_NEAR(small.wordmark.top(), 24 * 1.22, 1e-9);
}

TEST(VantoroLogoTest, WordmarkColourDefaultsToNavy)
{
    VantoroLogoWidget item;
    EXPECT_EQ(item.textColor(), QColor(0x10, 0x23, 0x47));
    item.setTextColor(Qt::white);
    EXPECT_EQ(item.textColor(), QColor(Qt::white));
    item.resetTextColor();
    EXPECT_EQ(item.textColor(), QColor::fromRgba(AppColors::navy));

    // The wordmark is painted in the colour given: white pixels appear in
    // its box on a white logo, none on a navy one.
    auto countWhite = [](const QImage &image, const QRectF &box) {
        int white = 0;
        for (int y = qCeil(box.top()); y < box.bottom(); ++y) {
            for (int x = qCeil(box.left()); x < box.right(); ++x) {
                white += isWhite(image.pixelColor(x, y)) ? 1 : 0;
            }
        }
        return white;
    };
    const VantoroLogoLayout l = VantoroLogoWidget::layout(120, true);
    EXPECT_GT(countWhite(VantoroLogoWidget::render(120, true, Qt::white), l.wordmark), 200);
    EXPECT_EQ(countWhite(VantoroLogoWidget::render(120, true), l.wordmark), 0);
}

TEST(VantoroLogoTest, RendersAtAnySize)
{
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VANTORO_RENDER_DIR)));
    for (const int size : {24, 120, 512}) {
        for (const bool stacked : {true, false}) {
            // On a light and a dark ground, as the program shows it.
            const QColor text = stacked ? QColor(Qt::white) : QColor::fromRgba(AppColors::navy);
            const QImage logo = VantoroLogoWidget::render(size, stacked, text, 1);
            const VantoroLogoLayout l = VantoroLogoWidget::layout(size, stacked);
            EXPECT_EQ(logo.size(), QSize(qCeil(l.total.width()), qCeil(l.total.height())));
            QImage framed(logo.size() + QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
            framed.fill(stacked ? QColor::fromRgba(AppColors::darkGradientStart)
                                : QColor::fromRgba(AppColors::pageBackground));
            QPainter(&framed).drawImage(16, 16, logo);
            const QString path = QStringLiteral(VANTORO_RENDER_DIR "/logo_%1_%2.png")
                                     .arg(size)
                                     .arg(stacked ? QStringLiteral("stacked") : QStringLiteral("row"));
            ASSERT_TRUE(framed.save(path));
            std::cout << "rendered " << path.toStdString() << std::endl;
        }
    }
    // Sharp on a high-density screen: twice the pixels, same layout.
    const QImage doubled = VantoroLogoWidget::renderMark(24, 2);
    EXPECT_EQ(doubled.size(), QSize(48, 48));
    EXPECT_TRUE(isOrange(doubled.pixelColor(24, 44)));
}
