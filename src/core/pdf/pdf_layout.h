// A small block-layout engine for PDF documents over QPdfWriter and QPainter.
//
// A document is a column of blocks (wrapped text with regular and bold runs,
// gaps, boxes with padding, border, corners and fill, rows of fixed, flexible
// and content-sized cells, fitted images, painted vector drawings) that flows
// over A4 pages, plus a footer drawn on every page. Pagination is a pass of its
// own, before any painting, so the footer knows the page count.
//
// Flow rules: a page may end between two blocks; a block that fits on a page
// is never split; a block taller than a page is split between lines of text
// (or between the blocks of a column), each piece keeping its box's border and
// fill. Gaps that fall at the top of a page are dropped.
//
// Units are PDF points (1/72 inch). Text is laid out at the writer's
// resolution, so glyph advances keep their fractional widths.
//
// Not for screens, and not thread-bound: a document is built, paginated and
// painted on one thread, which may be a worker.
#pragma once

#include "core/pdf/pdf_fonts.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;

namespace pdf {

// What text is measured and painted with.
struct LayoutContext {
    PdfFontTheme fonts;
    // Measuring device (the writer) and its dots per point.
    QPaintDevice *device = nullptr;
    qreal dotsPerPoint = 1;
};

class Block;
using BlockPtr = std::shared_ptr<Block>;

// A run of a text block: regular or bold.
struct TextRun {
    QString text;
    bool bold = false;
    // None: the block's colour.
    std::optional<QColor> color;
};

struct TextStyle {
    qreal size = 10;
    bool bold = false;
    QColor color = Qt::black;
};

enum class Align { start, center, end, stretch };

class Block {
public:
    virtual ~Block() = default;

    // Lays the block out for this width; sets width() and height().
    virtual void layout(const LayoutContext &context, qreal width) = 0;
    // The width the block would take when given at most maxWidth.
    virtual qreal naturalWidth(const LayoutContext &context, qreal maxWidth) = 0;
    // Paints the laid-out block with its top left corner at (x, y).
    virtual void paint(QPainter &painter, const LayoutContext &context, qreal x, qreal y) const = 0;

    // Splits a laid-out block taller than `available` into a head that fits
    // and the rest; none when nothing of it fits (or it cannot be split).
    struct Split {
        BlockPtr head;
        BlockPtr tail;
    };
    virtual std::optional<Split> split(const LayoutContext &context, qreal available) const;

    // A vertical gap: dropped at the top of a page.
    virtual bool isGap() const { return false; }

    qreal width() const { return m_width; }
    qreal height() const { return m_height; }

    // Kept on the page of the block that follows it (headings).
    bool keepWithNext = false;

protected:
    qreal m_width = 0;
    qreal m_height = 0;
};

BlockPtr text(QList<TextRun> runs, TextStyle style, Qt::Alignment alignment = Qt::AlignLeft);
BlockPtr text(const QString &text, TextStyle style, Qt::Alignment alignment = Qt::AlignLeft);
BlockPtr gap(qreal height);
// Children top to bottom; each placed by `align` across the width.
BlockPtr column(std::vector<BlockPtr> children, Align align = Align::stretch);

struct BoxStyle {
    QMarginsF padding;
    qreal borderWidth = 0;
    QColor borderColor = Qt::transparent;
    qreal radius = 0;
    QColor fill = Qt::transparent;
    // Outer height, 0 for the content's; content is then centred.
    qreal fixedHeight = 0;
    // How the child sits across the inner width.
    Align align = Align::stretch;
};
// A box around one child: the border, then the padding, inside the box.
BlockPtr box(BlockPtr child, BoxStyle style);

struct Cell {
    enum class Width { fixed, flex, content };
    BlockPtr block;
    Width mode = Width::content;
    qreal value = 1; // points for fixed, weight for flex
};
inline Cell fixedCell(BlockPtr block, qreal width)
{
    return {std::move(block), Cell::Width::fixed, width};
}
inline Cell flexCell(BlockPtr block, qreal weight = 1)
{
    return {std::move(block), Cell::Width::flex, weight};
}
inline Cell contentCell(BlockPtr block)
{
    return {std::move(block), Cell::Width::content, 0};
}
// Cells side by side, `spacing` apart; vertically at the top or centred.
BlockPtr row(std::vector<Cell> cells, qreal spacing = 0, bool centred = false);

// An image scaled to fit (proportions kept). With a fixed box the block is
// the box and the image is centred in it; otherwise the block is the fitted
// image. A box side of 0 or less means "the width given by the layout".
BlockPtr image(QImage image, QSizeF box, bool fixedBox = false);
// A drawing of a fixed size; the painter is in points with (0, 0) at the
// block's top left corner.
BlockPtr drawing(QSizeF size, std::function<void(QPainter &, const QSizeF &)> paint);
// A horizontal line across the width, centred in `height`.
BlockPtr divider(qreal height, qreal thickness, QColor color);

// A document on A4 pages: 595.28 x 841.89 points, portrait.
struct PageFormat {
    QSizeF size{595.28, 841.89};
    QMarginsF margins{36, 36, 36, 48};
    // Space between the body and the footer.
    qreal footerSpacing = 12;
};

// The footer of one page; it has the same height on every page.
using FooterBuilder = std::function<BlockPtr(int pageNumber, int pageCount)>;

struct PlacedBlock {
    BlockPtr block;
    qreal y = 0; // from the top of the body area
};
using Page = std::vector<PlacedBlock>;

// Lays out and paginates the body for the page's content width and the body
// height left above the footer.
std::vector<Page> paginate(const LayoutContext &context, const std::vector<BlockPtr> &body, qreal width,
                           qreal bodyHeight);

// Builds the whole document into PDF bytes: pagination first, then painting.
// `resolution` is the writer's dots per inch. Throws std::runtime_error when
// the writer cannot paint.
QByteArray renderDocument(const PdfFontTheme &fonts, const std::vector<BlockPtr> &body,
                          const FooterBuilder &footer, const QString &title, const PageFormat &format = {},
                          int resolution = 1200);

} // namespace pdf
