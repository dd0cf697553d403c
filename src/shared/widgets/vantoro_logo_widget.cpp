// Layout and painting of the logo.
#include "shared/widgets/vantoro_logo_widget.h"

#include "shared/widgets/shield_target_painter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {

// The wordmark is laid out once at this font size and scaled, so every size
// shows the same proportions (font sizes of a QFont are whole pixels).
constexpr qreal kReferenceSize = 100;
// Shares of the logo's size. A stacked logo of size 60 has a gap of 13.2 and a text box 27.6 high,
// so it is 60 + 13.2 + 27.6 = 100.8 high in all.
constexpr qreal kFontFactor = 0.46;
constexpr qreal kStackedGap = 0.22;
constexpr qreal kRowGap = 0.3;
// In pixels at the reference size; it shrinks and grows with the painter's scale like the letters.
constexpr qreal kLetterSpacing = 0.1;

QFont wordmarkFont(qreal pixelSize)
{
    QFont font = QGuiApplication::font();
    // QFont takes only a pixel size above 0, hence the floor of 1. The reference size gives 46.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setWeight(QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kLetterSpacing);
    return font;
}

struct WordmarkMetrics {
    qreal width;    // advance width at the reference size
    qreal baseline; // within a box of the font size's height (line height 1.0)
};

WordmarkMetrics referenceMetrics()
{
    const QFontMetricsF metrics(wordmarkFont(kReferenceSize * kFontFactor));
    const qreal fontSize = kReferenceSize * kFontFactor;
    // Line height 1.0: ascent and descent share the font size in their own
    // proportion.
    const qreal baseline = fontSize * metrics.ascent() / (metrics.ascent() + metrics.descent());
    return {metrics.horizontalAdvance(VantoroLogoWidget::kWordmark), baseline};
}

} // namespace

VantoroLogoWidget::VantoroLogoWidget(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Gives the item its implicit size for the default values, before any property is set.
    relayout();
}

void VantoroLogoWidget::setLogoSize(qreal size)
{
    if (qFuzzyCompare(size, m_size)) {
        return;
    }
    m_size = size;
    relayout();
}

void VantoroLogoWidget::setStacked(bool stacked)
{
    if (stacked == m_stacked) {
        return;
    }
    m_stacked = stacked;
    relayout();
}

void VantoroLogoWidget::setTextColor(const QColor &color)
{
    if (color == m_textColor) {
        return;
    }
    m_textColor = color;
    // The colour moves nothing, so a repaint is enough and the implicit size stays.
    update();
    emit changed();
}

void VantoroLogoWidget::relayout()
{
    const VantoroLogoLayout l = layout(m_size, m_stacked);
    // The implicit size is what shrink-wraps the item in QML. The setters store their value before
    // they call this, since the layout is computed from the members.
    setImplicitSize(l.total.width(), l.total.height());
    update();
    emit changed();
}

VantoroLogoLayout VantoroLogoWidget::layout(qreal size, bool stacked)
{
    // Measured once, at the first call, and kept for the life of the process. The QGuiApplication
    // and the font it is to use must therefore be in place before the first logo is laid out.
    static const WordmarkMetrics reference = referenceMetrics();
    const qreal scale = size / kReferenceSize;
    const qreal textWidth = reference.width * scale;
    const qreal textHeight = kFontFactor * size;

    VantoroLogoLayout l;
    // The font keeps the reference size whatever the logo's size is. Whoever draws with it must
    // scale the painter by size / kReferenceSize, as paint does; the rectangles and the baseline
    // are already in final units.
    l.font = wordmarkFont(kReferenceSize * kFontFactor);
    if (stacked) {
        // The wider of mark and text sets the width and the other is centred in it, so neither
        // gets a negative offset.
        const qreal width = std::max(size, textWidth);
        l.mark = QRectF((width - size) / 2, 0, size, size);
        l.wordmark = QRectF((width - textWidth) / 2, size + kStackedGap * size, textWidth, textHeight);
        l.total = QSizeF(width, l.wordmark.bottom());
    } else {
        const qreal height = std::max(size, textHeight);
        l.mark = QRectF(0, (height - size) / 2, size, size);
        // At size 100 the text box starts at x = 130 and y = (100 - 46) / 2 = 27, level with the
        // middle of the mark.
        l.wordmark = QRectF(size + kRowGap * size, (height - textHeight) / 2, textWidth, textHeight);
        l.total = QSizeF(l.wordmark.right(), height);
    }
    // The reference baseline counts from the top of the text box, so the box's own offset is
    // added.
    l.baseline = l.wordmark.top() + reference.baseline * scale;
    return l;
}

void VantoroLogoWidget::paint(QPainter &painter, qreal size, bool stacked, const QColor &textColor)
{
    if (size <= 0) {
        return;
    }
    const VantoroLogoLayout l = layout(size, stacked);
    painter.save();
    // ShieldTargetPainter paints from the origin, so the origin moves to the mark's corner; the
    // restore takes this back before the text is placed.
    painter.translate(l.mark.topLeft());
    ShieldTargetPainter::paint(painter, l.mark.size());
    painter.restore();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal scale = size / kReferenceSize;
    // drawText takes the left end of the baseline, so the origin goes there first. Scaling before
    // this step would scale the offsets as well.
    painter.translate(l.wordmark.left(), l.baseline);
    painter.scale(scale, scale);
    painter.setFont(l.font);
    painter.setPen(textColor);
    painter.drawText(QPointF(0, 0), kWordmark);
    painter.restore();
}

void VantoroLogoWidget::paint(QPainter *painter)
{
    // Centred in the item when it is given more room than it needs.
    const VantoroLogoLayout l = layout(m_size, m_stacked);
    // In an item smaller than the logo these offsets turn negative, and the logo sticks out
    // equally on opposite sides.
    painter->translate((width() - l.total.width()) / 2, (height() - l.total.height()) / 2);
    paint(*painter, m_size, m_stacked, m_textColor);
}

QImage VantoroLogoWidget::render(qreal size, bool stacked, const QColor &textColor, qreal devicePixelRatio)
{
    const VantoroLogoLayout l = layout(size, stacked);
    // Rounded up so that no part of a pixel is cut off: a height of 100.8 at a ratio of 2 gives
    // 202 pixels, not 201.
    QImage image(QSize(qCeil(l.total.width() * devicePixelRatio), qCeil(l.total.height() * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so that painting runs in logical units and the layout
    // needs no scaling of its own.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, size, stacked, textColor);
    return image;
}

QImage VantoroLogoWidget::renderMark(qreal size, qreal devicePixelRatio)
{
    const int side = qCeil(size * devicePixelRatio);
    QImage image(QSize(side, side), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Uses paint, not paintMark, so the image includes the shadow.
    ShieldTargetPainter::paint(painter, QSizeF(size, size));
    return image;
}
