// Layout, pagination and painting of the block engine.
#include "core/pdf/pdf_layout.h"

#include "core/pdf/pdf_font_names.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <deque>
#include <stdexcept>

namespace pdf {

namespace {

// Rounding slack when comparing laid-out heights and widths.
constexpr qreal kEpsilon = 0.01;

// Places a child of `childWidth` across `width`.
qreal offsetFor(Align align, qreal width, qreal childWidth)
{
    // In a width of 200, a child of 50 lands at 75 when centred and at 150 at the end. A child
    // wider than the space gets a negative offset and sticks out.
    switch (align) {
    case Align::center:
        return (width - childWidth) / 2;
    case Align::end:
        return width - childWidth;
    case Align::start:
    case Align::stretch:
        break;
    }
    return 0;
}

// Lays out a child for `width` by `align`: the full width when stretched,
// else as narrow as its content.
void layoutChild(Block &child, const LayoutContext &context, qreal width, Align align)
{
    if (align == Align::stretch) {
        child.layout(context, width);
    } else {
        // Measuring may itself lay the child out at the wider limit, as text does, so the real
        // layout has to come after it.
        child.layout(context, std::min(width, child.naturalWidth(context, width)));
    }
}

// ---------------------------------------------------------------- text

class TextBlock final : public Block {
public:
    TextBlock(QList<TextRun> runs, TextStyle style, Qt::Alignment alignment)
        : m_runs(std::move(runs)), m_style(std::move(style)), m_alignment(alignment)
    {
    }

    // Joins the runs into one text and breaks it into lines. Lines are measured in device dots
    // against the output device, so they break where they will be painted; the block's own width
    // and height are in points, and k converts between the two.
    void layout(const LayoutContext &context, qreal width) override
    {
        QString all;
        QList<QTextLayout::FormatRange> formats;
        for (const TextRun &run : m_runs) {
            // Line breaks of the text (stored notes may hold "\r\n") become
            // the layout's own line separator.
            QString piece = run.text;
            // The pair goes first: replaced one by one, "\r\n" would give two line breaks.
            piece.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            piece.replace(QLatin1Char('\n'), QChar::LineSeparator);
            piece.replace(QLatin1Char('\r'), QChar::LineSeparator);
            // A range is needed only where a run differs from the block's style; the rest is drawn
            // with the layout's font and the pen set in paint().
            if ((run.bold && !m_style.bold) || run.color) {
                QTextLayout::FormatRange range;
                // The run is appended to the text only after this, so the size so far is its
                // start: for "Total " followed by a bold "12", start is 6 and length 2.
                range.start = int(all.size());
                range.length = int(piece.size());
                if (run.bold && !m_style.bold) {
                    range.format.setFontWeight(QFont::Bold);
                }
                if (run.color) {
                    range.format.setForeground(*run.color);
                }
                formats.append(range);
            }
            all += piece;
        }
        const qreal k = context.dotsPerPoint;
        auto layout = std::make_shared<QTextLayout>(all, context.fonts.font(m_style.size, m_style.bold),
                                                    context.device);
        QTextOption option(m_alignment);
        // A word longer than the line is broken inside, so text does not run past its width.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        layout->setTextOption(option);
        layout->setFormats(formats);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        qreal y = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            // A negative width, as from a cell with no room left, counts as zero.
            line.setLineWidth(std::max(width, 0.0) * k);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        // Each layout makes a new object and does not touch the old one, so pieces split off
        // earlier keep the lines they were cut from.
        m_layout = std::move(layout);
        m_first = 0;
        m_last = m_layout->lineCount();
        m_width = width;
        m_height = y / k;
    }

    // Has a side effect: the block is left laid out at maxWidth. A caller that wants another width
    // must call layout() afterwards, as layoutChild() and the row do.
    qreal naturalWidth(const LayoutContext &context, qreal maxWidth) override
    {
        layout(context, maxWidth);
        qreal widest = 0;
        for (int i = 0; i < m_layout->lineCount(); ++i) {
            widest = std::max(widest, m_layout->lineAt(i).naturalTextWidth());
        }
        // The slack keeps the widest line from wrapping when the block is then laid out at exactly
        // this width.
        return std::min(maxWidth, widest / context.dotsPerPoint + kEpsilon);
    }

    void paint(QPainter &painter, const LayoutContext &context, qreal x, qreal y) const override
    {
        if (!m_layout || m_first >= m_last) {
            return;
        }
        const qreal k = context.dotsPerPoint;
        // Line positions count from the top of the whole text. For a piece whose first line sits
        // at 90 dots, 90 is taken off again so that this line starts at y.
        const qreal top = m_layout->lineAt(m_first).y();
        painter.save();
        painter.setPen(m_style.color);
        // The painter arrives scaled to points; this undoes the scale, because the lines hold
        // dots.
        painter.scale(1 / k, 1 / k);
        for (int i = m_first; i < m_last; ++i) {
            m_layout->lineAt(i).draw(&painter, QPointF(x * k, y * k - top));
        }
        painter.restore();
    }

    // Cuts between lines without laying out again. With lines of 100 dots, 10 dots to a point and
    // 25 points available, two lines fit in 250 dots, so five lines split into two and three.
    // Needs an earlier layout().
    std::optional<Split> split(const LayoutContext &context, qreal available) const override
    {
        const qreal k = context.dotsPerPoint;
        const qreal top = m_layout->lineAt(m_first).y();
        int cut = m_first;
        while (cut < m_last) {
            const QTextLine line = m_layout->lineAt(cut);
            if (line.y() + line.height() - top > (available + kEpsilon) * k) {
                break;
            }
            ++cut;
        }
        // Either no line fits or all do. A split must leave at least one line on both sides, which
        // also lets the pagination loop move forward with each cut.
        if (cut == m_first || cut == m_last) {
            return std::nullopt;
        }
        return Split{part(m_first, cut, k), part(cut, m_last, k)};
    }

private:
    // Makes a block for the lines from first up to, but not including, last. It shares the layout
    // and needs no layout() of its own; last must be greater than first, which split() has
    // checked. keepWithNext is not copied.
    BlockPtr part(int first, int last, qreal k) const
    {
        auto piece = std::make_shared<TextBlock>(m_runs, m_style, m_alignment);
        piece->m_layout = m_layout;
        piece->m_first = first;
        piece->m_last = last;
        piece->m_width = m_width;
        const QTextLine end = m_layout->lineAt(last - 1);
        piece->m_height = (end.y() + end.height() - m_layout->lineAt(first).y()) / k;
        return piece;
    }

    QList<TextRun> m_runs;
    TextStyle m_style;
    Qt::Alignment m_alignment;
    // Shared by a block and the pieces cut from it; each piece shows its own range of lines, from
    // m_first up to but not including m_last.
    std::shared_ptr<QTextLayout> m_layout;
    int m_first = 0;
    int m_last = 0;
};

// ---------------------------------------------------------------- gap

class GapBlock final : public Block {
public:
    explicit GapBlock(qreal height) { m_height = height; }
    void layout(const LayoutContext &, qreal width) override { m_width = width; }
    // Zero, so a gap does not widen a column that is shrunk to its content.
    qreal naturalWidth(const LayoutContext &, qreal) override { return 0; }
    void paint(QPainter &, const LayoutContext &, qreal, qreal) const override {}
    bool isGap() const override { return true; }
};

// ---------------------------------------------------------------- column

class ColumnBlock final : public Block {
public:
    ColumnBlock(std::vector<BlockPtr> children, Align align) : m_children(std::move(children)), m_align(align)
    {
    }

    void layout(const LayoutContext &context, qreal width) override
    {
        // A block may be laid out more than once, so the old offsets have to go first.
        m_x.clear();
        for (const BlockPtr &child : m_children) {
            layoutChild(*child, context, width, m_align);
            // The offset depends on the child's final width, so the child is laid out before it is
            // placed.
            m_x.push_back(offsetFor(m_align, width, child->width()));
        }
        m_width = width;
        stack();
    }

    qreal naturalWidth(const LayoutContext &context, qreal maxWidth) override
    {
        qreal widest = 0;
        for (const BlockPtr &child : m_children) {
            widest = std::max(widest, child->naturalWidth(context, maxWidth));
        }
        return std::min(widest, maxWidth);
    }

    void paint(QPainter &painter, const LayoutContext &context, qreal x, qreal y) const override
    {
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            m_children[i]->paint(painter, context, x + m_x[i], y + m_y[i]);
        }
    }

    // Fills the head with whole children, tries to split the first one that does not fit, and
    // gives the rest to the tail. Children are shared, not copied, and keep their widths and x
    // offsets. A child's keepWithNext plays no part here; only paginate() reads it.
    std::optional<Split> split(const LayoutContext &context, qreal available) const override
    {
        auto head = std::make_shared<ColumnBlock>(std::vector<BlockPtr>{}, m_align);
        auto tail = std::make_shared<ColumnBlock>(std::vector<BlockPtr>{}, m_align);
        head->m_width = tail->m_width = m_width;
        std::size_t i = 0;
        qreal used = 0;
        for (; i < m_children.size(); ++i) {
            const BlockPtr &child = m_children[i];
            if (used + child->height() > available + kEpsilon) {
                break;
            }
            head->append(child, m_x[i]);
            used += child->height();
        }
        if (i < m_children.size()) {
            const BlockPtr &child = m_children[i];
            if (child->isGap()) {
                ++i; // a gap at the cut is dropped
            } else if (auto parts = child->split(context, available - used)) {
                head->append(parts->head, m_x[i]);
                tail->append(parts->tail, m_x[i]);
                ++i;
            }
        }
        // A child that could not be split is still at index i, so it moves to the tail whole.
        for (; i < m_children.size(); ++i) {
            tail->append(m_children[i], m_x[i]);
        }
        // No blank space is left at the foot of the head. With children of 30, a gap of 10 and an
        // unbreakable 50 in 60 points, the head ends as the 30 alone.
        while (!head->m_children.empty() && head->m_children.back()->isGap()) {
            head->m_children.pop_back();
            head->m_x.pop_back();
        }
        // With nothing on one side there is no real cut; the caller then treats the column as
        // unbreakable at this height.
        if (head->m_children.empty() || tail->m_children.empty()) {
            return std::nullopt;
        }
        head->stack();
        tail->stack();
        return Split{head, tail};
    }

private:
    void append(BlockPtr child, qreal x)
    {
        m_children.push_back(std::move(child));
        m_x.push_back(x);
    }

    // Places the children below one another: heights of 20, 10 and 30 give tops of 0, 20 and 30
    // and a total of 60. The children must have their heights by now, so it runs after their
    // layout or after a split has gathered them.
    void stack()
    {
        m_y.clear();
        qreal y = 0;
        for (const BlockPtr &child : m_children) {
            m_y.push_back(y);
            y += child->height();
        }
        m_height = y;
    }

    std::vector<BlockPtr> m_children;
    Align m_align;
    std::vector<qreal> m_x;
    std::vector<qreal> m_y;
};

// ---------------------------------------------------------------- box

class BoxBlock final : public Block {
public:
    BoxBlock(BlockPtr child, BoxStyle style) : m_child(std::move(child)), m_style(std::move(style)) {}

    void layout(const LayoutContext &context, qreal width) override
    {
        m_width = width;
        const qreal inner = std::max(0.0, width - insetX());
        layoutChild(*m_child, context, inner, m_style.align);
        // Needs both the box's width and the child's finished size, hence last.
        place();
    }

    qreal naturalWidth(const LayoutContext &context, qreal maxWidth) override
    {
        const qreal inner = std::max(0.0, maxWidth - insetX());
        return std::min(maxWidth, m_child->naturalWidth(context, inner) + insetX());
    }

    void paint(QPainter &painter, const LayoutContext &context, qreal x, qreal y) const override
    {
        // Drawn from back to front: fill, border, then the child on top.
        const QRectF outer(x, y, m_width, m_height);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_style.fill.alpha() > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_style.fill);
            painter.drawRoundedRect(outer, m_style.radius, m_style.radius);
        }
        if (m_style.borderWidth > 0) {
            // A pen is centred on its path, so the path is moved in by half the border to keep the
            // line inside the box. A border of 2 with a radius of 6 is drawn 1 point in with a
            // radius of 5.
            const qreal half = m_style.borderWidth / 2;
            painter.setPen(QPen(m_style.borderColor, m_style.borderWidth));
            painter.setBrush(Qt::NoBrush);
            const qreal radius = std::max(0.0, m_style.radius - half);
            painter.drawRoundedRect(outer.adjusted(half, half, -half, -half), radius, radius);
        }
        painter.restore();
        m_child->paint(painter, context, x + m_childX, y + m_childY);
    }

    std::optional<Split> split(const LayoutContext &context, qreal available) const override
    {
        // A fixed height belongs to the box as a whole, so such a box stays in one piece.
        if (m_style.fixedHeight > 0) {
            return std::nullopt;
        }
        // Each piece is a closed box with its own border and padding, so their height comes off
        // first: 100 points with 8 of padding above and below and a border of 1 leave 82 for the
        // child.
        const auto parts = m_child->split(context, available - insetY());
        if (!parts) {
            return std::nullopt;
        }
        return Split{piece(parts->head), piece(parts->tail)};
    }

private:
    // Wraps one half of a split child in a box of the same style and width. The child is already
    // laid out, so place() is enough to find the new height.
    BlockPtr piece(BlockPtr child) const
    {
        auto box = std::make_shared<BoxBlock>(std::move(child), m_style);
        box->m_width = m_width;
        box->place();
        return box;
    }

    qreal insetX() const
    {
        return m_style.padding.left() + m_style.padding.right() + 2 * m_style.borderWidth;
    }
    qreal insetY() const
    {
        return m_style.padding.top() + m_style.padding.bottom() + 2 * m_style.borderWidth;
    }

    // Sizes the box around its laid-out child and positions the child.
    void place()
    {
        const qreal innerWidth = std::max(0.0, m_width - insetX());
        m_childX = m_style.borderWidth + m_style.padding.left() +
                   offsetFor(m_style.align, innerWidth, m_child->width());
        if (m_style.fixedHeight > 0) {
            m_height = m_style.fixedHeight;
            // The child is centred in the space between the paddings: a height of 40 with 5 above
            // and below, no border and a child of 20 gives a top of 10. A taller child sticks out
            // equally above and below that space.
            const qreal innerHeight = m_height - insetY();
            m_childY = m_style.borderWidth + m_style.padding.top() + (innerHeight - m_child->height()) / 2;
        } else {
            m_height = m_child->height() + insetY();
            m_childY = m_style.borderWidth + m_style.padding.top();
        }
    }

    BlockPtr m_child;
    BoxStyle m_style;
    qreal m_childX = 0;
    qreal m_childY = 0;
};

// ---------------------------------------------------------------- row

class RowBlock final : public Block {
public:
    RowBlock(std::vector<Cell> cells, qreal spacing, bool centred)
        : m_cells(std::move(cells)), m_spacing(spacing), m_centred(centred)
    {
    }

    // Shares out the width in order: spacing and fixed cells first, then content cells, then flex
    // cells from what is left. With 300 points, a spacing of 10 and three cells, fixed 80, content
    // 50 and one flex, 280 remain after spacing, 200 after the fixed cell, and the flex cell gets
    // 150.
    void layout(const LayoutContext &context, qreal width) override
    {
        m_width = width;
        const qreal spacing = m_cells.empty() ? 0 : m_spacing * qreal(m_cells.size() - 1);
        qreal left = std::max(0.0, width - spacing);
        qreal weights = 0;
        for (const Cell &cell : m_cells) {
            if (cell.mode == Cell::Width::fixed) {
                left -= cell.value;
            } else if (cell.mode == Cell::Width::flex) {
                weights += cell.value;
            }
        }
        std::vector<qreal> widths(m_cells.size(), 0);
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            const Cell &cell = m_cells[i];
            if (cell.mode == Cell::Width::fixed) {
                widths[i] = cell.value;
            } else if (cell.mode == Cell::Width::content) {
                widths[i] =
                    std::min(std::max(0.0, left), cell.block->naturalWidth(context, std::max(0.0, left)));
            }
        }
        // Taken off only after all content cells are measured, so each is measured against the
        // same limit and their order does not matter.
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            if (m_cells[i].mode == Cell::Width::content) {
                left -= widths[i];
            }
        }
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            // Weights of 1 and 2 share 150 points as 50 and 100. When the weights add up to zero,
            // the flex cells keep a width of zero and nothing is divided by zero.
            if (m_cells[i].mode == Cell::Width::flex && weights > 0) {
                widths[i] = std::max(0.0, left) * m_cells[i].value / weights;
            }
        }
        m_x.assign(m_cells.size(), 0);
        qreal x = 0;
        m_height = 0;
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            m_cells[i].block->layout(context, widths[i]);
            m_x[i] = x;
            x += widths[i] + m_spacing;
            // The tallest cell sets the row's height; the others are placed within it by paint().
            m_height = std::max(m_height, m_cells[i].block->height());
        }
    }

    qreal naturalWidth(const LayoutContext &context, qreal maxWidth) override
    {
        qreal total = m_cells.empty() ? 0 : m_spacing * qreal(m_cells.size() - 1);
        // A flex cell counts with its content's width here, since its weight says nothing about a
        // size.
        for (const Cell &cell : m_cells) {
            total +=
                cell.mode == Cell::Width::fixed ? cell.value : cell.block->naturalWidth(context, maxWidth);
        }
        return std::min(total, maxWidth);
    }

    void paint(QPainter &painter, const LayoutContext &context, qreal x, qreal y) const override
    {
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            const Block &block = *m_cells[i].block;
            // Shorter cells sit in the middle of the row's height when centred, otherwise at its
            // top.
            const qreal dy = m_centred ? (m_height - block.height()) / 2 : 0;
            block.paint(painter, context, x + m_x[i], y + dy);
        }
    }

private:
    std::vector<Cell> m_cells;
    qreal m_spacing;
    bool m_centred;
    std::vector<qreal> m_x;
};

// ---------------------------------------------------------------- image

// The largest size of `size` that fits in `box`, proportions kept.
QSizeF fitted(const QSizeF &size, const QSizeF &box)
{
    // An empty image or box has no proportions to scale by; the zero size returned makes
    // ImageBlock paint nothing. Otherwise 400 x 100 in a box of 200 x 200 becomes 200 x 50.
    if (size.isEmpty() || box.width() <= 0 || box.height() <= 0) {
        return {0, 0};
    }
    return size.scaled(box, Qt::KeepAspectRatio);
}

// About 300 dots per inch of the drawn size are enough for print.
constexpr qreal kImageDotsPerPoint = 300.0 / 72.0;

// With a fixed box the block takes up the whole box and centres the image in it; without one it
// shrinks to the drawn image. A box width of zero or less means the width given by the layout,
// while the height has to be positive for anything to be drawn.
class ImageBlock final : public Block {
public:
    ImageBlock(QImage image, QSizeF box, bool fixedBox)
        : m_image(std::move(image)), m_box(box), m_fixedBox(fixedBox)
    {
    }

    void layout(const LayoutContext &, qreal width) override
    {
        const QSizeF box(m_box.width() > 0 ? std::min(m_box.width(), width) : width, m_box.height());
        m_drawn = fitted(m_image.size(), box);
        if (m_fixedBox) {
            m_width = box.width();
            m_height = box.height();
        } else {
            m_width = m_drawn.width();
            m_height = m_drawn.height();
        }
        // Drop the pixels print cannot show, so a huge image does not bloat the file.
        const QSize needed(int(std::ceil(m_drawn.width() * kImageDotsPerPoint)),
                           int(std::ceil(m_drawn.height() * kImageDotsPerPoint)));
        // The margin of a tenth avoids resampling for a small gain: drawn 72 points wide, 300
        // pixels are needed, so 320 are kept and 600 are reduced. The reduced image replaces the
        // original, so a later, wider layout starts from fewer pixels.
        if (!m_drawn.isEmpty() && m_image.width() > needed.width() * 1.1) {
            m_image = m_image.scaled(needed, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }

    qreal naturalWidth(const LayoutContext &, qreal maxWidth) override
    {
        const qreal boxWidth = m_box.width() > 0 ? std::min(m_box.width(), maxWidth) : maxWidth;
        return m_fixedBox ? boxWidth : fitted(m_image.size(), QSizeF(boxWidth, m_box.height())).width();
    }

    void paint(QPainter &painter, const LayoutContext &, qreal x, qreal y) const override
    {
        if (m_drawn.isEmpty()) {
            return;
        }
        // Centres the image in the block; without a fixed box both sizes are equal and the shift
        // is zero.
        const QRectF target(x + (m_width - m_drawn.width()) / 2, y + (m_height - m_drawn.height()) / 2,
                            m_drawn.width(), m_drawn.height());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image);
        painter.restore();
    }

private:
    QImage m_image;
    QSizeF m_box;
    bool m_fixedBox;
    QSizeF m_drawn;
};

// ---------------------------------------------------------------- drawing, divider

class DrawingBlock final : public Block {
public:
    DrawingBlock(QSizeF size, std::function<void(QPainter &, const QSizeF &)> paint)
        : m_size(size), m_paint(std::move(paint))
    {
    }
    // The drawing keeps its own size whatever width it is offered, so a narrower parent does not
    // shrink it.
    void layout(const LayoutContext &, qreal) override
    {
        m_width = m_size.width();
        m_height = m_size.height();
    }
    qreal naturalWidth(const LayoutContext &, qreal maxWidth) override
    {
        return std::min(maxWidth, m_size.width());
    }
    void paint(QPainter &painter, const LayoutContext &, qreal x, qreal y) const override
    {
        painter.save();
        // The callback draws from its own origin, in points. The surrounding save and restore keep
        // its pens, brushes and transforms away from later blocks. It must not be an empty
        // function, as calling one throws.
        painter.translate(x, y);
        m_paint(painter, m_size);
        painter.restore();
    }

private:
    QSizeF m_size;
    std::function<void(QPainter &, const QSizeF &)> m_paint;
};

class DividerBlock final : public Block {
public:
    DividerBlock(qreal height, qreal thickness, QColor color)
        : m_thickness(thickness), m_color(std::move(color))
    {
        m_height = height;
    }
    void layout(const LayoutContext &, qreal width) override { m_width = width; }
    // Asks for all the width there is, so a column or box sized to its content becomes as wide as
    // allowed when it holds a divider.
    qreal naturalWidth(const LayoutContext &, qreal maxWidth) override { return maxWidth; }
    void paint(QPainter &painter, const LayoutContext &, qreal x, qreal y) const override
    {
        painter.fillRect(QRectF(x, y + (m_height - m_thickness) / 2, m_width, m_thickness), m_color);
    }

private:
    qreal m_thickness;
    QColor m_color;
};

} // namespace

// The default for blocks that cannot be cut, such as rows, images and drawings: paginate() moves
// them whole to the next page.
std::optional<Block::Split> Block::split(const LayoutContext &, qreal) const
{
    return std::nullopt;
}

BlockPtr text(QList<TextRun> runs, TextStyle style, Qt::Alignment alignment)
{
    return std::make_shared<TextBlock>(std::move(runs), std::move(style), alignment);
}

BlockPtr text(const QString &content, TextStyle style, Qt::Alignment alignment)
{
    return text(QList<TextRun>{TextRun{content, false, std::nullopt}}, std::move(style), alignment);
}

BlockPtr gap(qreal height)
{
    return std::make_shared<GapBlock>(height);
}

BlockPtr column(std::vector<BlockPtr> children, Align align)
{
    return std::make_shared<ColumnBlock>(std::move(children), align);
}

BlockPtr box(BlockPtr child, BoxStyle style)
{
    return std::make_shared<BoxBlock>(std::move(child), std::move(style));
}

BlockPtr row(std::vector<Cell> cells, qreal spacing, bool centred)
{
    return std::make_shared<RowBlock>(std::move(cells), spacing, centred);
}

BlockPtr image(QImage picture, QSizeF boxSize, bool fixedBox)
{
    return std::make_shared<ImageBlock>(std::move(picture), boxSize, fixedBox);
}

BlockPtr drawing(QSizeF size, std::function<void(QPainter &, const QSizeF &)> paint)
{
    return std::make_shared<DrawingBlock>(size, std::move(paint));
}

BlockPtr divider(qreal height, qreal thickness, QColor color)
{
    return std::make_shared<DividerBlock>(height, thickness, std::move(color));
}

// Lays out every block first, since heights depend on the width, then takes them from the front of
// a queue and fills page after page. A block that is cut leaves its tail at the front, to be
// handled like any other. The pages share the blocks with the body, so laying these out again
// before painting would upset the positions.
std::vector<Page> paginate(const LayoutContext &context, const std::vector<BlockPtr> &body, qreal width,
                           qreal bodyHeight)
{
    std::deque<BlockPtr> queue;
    for (const BlockPtr &block : body) {
        block->layout(context, width);
        queue.push_back(block);
    }
    // Starts with one page, so an empty body still gives a document with a page.
    std::vector<Page> pages(1);
    qreal y = 0;
    auto newPage = [&] {
        pages.emplace_back();
        y = 0;
    };
    auto place = [&](BlockPtr block) {
        pages.back().push_back(PlacedBlock{block, y});
        y += block->height();
    };
    // The height a block needs on its page: with keepWithNext, also the gaps
    // and blocks up to and including the next ordinary one, unless that one
    // is taller than a page (it is split anyway).
    auto needed = [&](std::size_t index) {
        qreal total = queue[index]->height();
        // Each link of the chain, a gap included, must have keepWithNext set for the chain to go
        // on. A flagged heading of 20 before a paragraph of 60 needs 80, so with 70 left both go
        // to the next page.
        for (std::size_t i = index; queue[i]->keepWithNext && i + 1 < queue.size(); ++i) {
            const BlockPtr &next = queue[i + 1];
            if (next->height() > bodyHeight) {
                break;
            }
            total += next->height();
        }
        return total;
    };
    while (!queue.empty()) {
        // A copy of the pointer, not a reference: the front of the queue is replaced or removed
        // while the block is still in use.
        const BlockPtr block = queue.front();
        // Spacing has no purpose at the top of a page, so it is dropped there, also after a page
        // break.
        if (block->isGap() && y == 0) {
            queue.pop_front();
            continue;
        }
        const qreal remaining = bodyHeight - y;
        if (needed(0) <= remaining + kEpsilon) {
            place(block);
            queue.pop_front();
            continue;
        }
        if (block->height() <= bodyHeight + kEpsilon) {
            // Whole on the next page (or, when even the group is taller than
            // a page and this one is at the top, here).
            if (y > 0) {
                newPage();
            } else {
                // Opening another page would not help here and would repeat forever. A flagged
                // heading of 20 before a block of 790 on a page of 800 is placed alone, and the
                // block follows on the next page.
                place(block);
                queue.pop_front();
            }
            continue;
        }
        // Taller than a page: as much as fits here, the rest on the next pages.
        if (auto parts = block->split(context, remaining)) {
            place(parts->head);
            // The tail meets an empty page next and may be cut again, so one block can run over
            // many pages.
            queue.front() = parts->tail;
            newPage();
        } else if (y > 0) {
            // It could not be cut in the space left, so it is tried once more with the full height
            // of a fresh page.
            newPage();
        } else {
            // Nothing of it fits even on an empty page (an unbreakable part
            // taller than a page): it stands alone and is cut at the footer.
            place(block);
            queue.pop_front();
            newPage();
        }
    }
    // A page opened after an oversized block stays empty when nothing but gaps follows. The first
    // page is kept even if empty.
    if (pages.size() > 1 && pages.back().empty()) {
        pages.pop_back();
    }
    return pages;
}

// Lays out, paginates and paints, in that order, because the footer shows the page count and this
// is known only after pagination. The finished bytes then go through tagSubsetFontNames().
QByteArray renderDocument(const PdfFontTheme &fonts, const std::vector<BlockPtr> &body,
                          const FooterBuilder &footer, const QString &title, const PageFormat &format,
                          int resolution)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter and the writer before the bytes are used below.
        QPdfWriter writer(&buffer);
        writer.setResolution(resolution);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Vantoro"));
        // The page itself has no margins, so the painter's origin is the corner of the sheet; the
        // margins of the format are added by hand when painting.
        writer.setPageLayout(
            QPageLayout(QPageSize(format.size, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));

        // The writer serves as the measuring device, so text is measured with the metrics it is
        // painted with. At a resolution of 1200 a point is about 16.67 dots.
        const LayoutContext context{fonts, &writer, resolution / 72.0};
        const qreal width = format.size.width() - format.margins.left() - format.margins.right();
        const qreal contentHeight = format.size.height() - format.margins.top() - format.margins.bottom();
        // The body's height has to be fixed before the page count is known, so a sample footer
        // stands for all of them. The builder should therefore give the same height for every page
        // number.
        const qreal footerHeight = [&] {
            const BlockPtr sample = footer(1, 1);
            sample->layout(context, width);
            return sample->height();
        }();
        // A page of 842 points with margins of 40 above and below, a footer of 20 and a spacing of
        // 10 leaves 732 for the body.
        const std::vector<Page> pages =
            paginate(context, body, width, contentHeight - footerHeight - format.footerSpacing);

        QPainter painter;
        if (!painter.begin(&writer)) {
            throw std::runtime_error("the PDF writer cannot paint");
        }
        const int pageCount = int(pages.size());
        for (int index = 0; index < pageCount; ++index) {
            // The writer already starts on its first page, so only later pages are added.
            if (index > 0 && !writer.newPage()) {
                throw std::runtime_error("the PDF writer cannot add a page");
            }
            painter.save();
            // From here on blocks are painted in points. The scale is set within each page's save
            // and restore, so it does not build up from page to page.
            painter.scale(context.dotsPerPoint, context.dotsPerPoint);
            for (const PlacedBlock &placed : pages[std::size_t(index)]) {
                placed.block->paint(painter, context, format.margins.left(), format.margins.top() + placed.y);
            }
            const BlockPtr foot = footer(index + 1, pageCount);
            // The footer is built anew with the real numbers and needs its own layout; its height
            // then places its lower edge on the bottom margin.
            foot->layout(context, width);
            foot->paint(painter, context, format.margins.left(),
                        format.size.height() - format.margins.bottom() - foot->height());
            painter.restore();
        }
        // Ending the painter completes the document, so it has to come before the bytes are read.
        painter.end();
    }
    return tagSubsetFontNames(bytes);
}

} // namespace pdf
