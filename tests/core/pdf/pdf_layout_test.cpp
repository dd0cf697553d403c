// Pagination of the block engine: whole blocks move, tall blocks split between
// lines with their frame, gaps vanish at a page top, headings stay with what
// follows, and a word wider than its box wraps inside it.
#include "core/pdf/pdf_layout.h"

#include "support/await_task.h"

#include <QBuffer>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace {

using namespace pdf;

class PdfLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        buffer.open(QIODevice::WriteOnly);
        writer.setResolution(1200);
        context = LayoutContext{awaitTask(PdfFonts::theme()), &writer, 1200 / 72.0};
    }

    // A text of `lines` short lines.
    BlockPtr lines(int count)
    {
        QStringList all;
        for (int i = 0; i < count; ++i) {
            all.append(QStringLiteral("line %1").arg(i));
        }
        return text(all.join(QLatin1Char('\n')), {10, false, Qt::black});
    }

    qreal lineHeight()
    {
        BlockPtr one = lines(1);
        one->layout(context, 400);
        return one->height();
    }

    QBuffer buffer;
    QPdfWriter writer{&buffer};
    LayoutContext context;
};

TEST_F(PdfLayout, ABlockThatFitsAPageMovesWholeAndGapsVanishAtThePageTop)
{
    const qreal line = lineHeight();
    const BlockPtr first = lines(6);
    const BlockPtr space = gap(line * 5);
    const BlockPtr second = lines(6);
    const std::vector<Page> pages = paginate(context, {first, space, second}, 400, line * 10);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].size(), 1u);
    EXPECT_EQ(pages[0][0].block, first);
    ASSERT_EQ(pages[1].size(), 1u);
    EXPECT_EQ(pages[1][0].block, second); // whole, and the gap before it is gone
    EXPECT_EQ(pages[1][0].y, 0);
}

TEST_F(PdfLayout, AHeadingStaysWithTheBlockAfterIt)
{
    const qreal line = lineHeight();
    BlockPtr heading = text(QStringLiteral("Heading"), {10, true, Qt::black});
    heading->keepWithNext = true;
    const BlockPtr body = lines(4);
    const std::vector<Page> pages = paginate(context, {lines(5), heading, body}, 400, line * 8);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[1].size(), 2u);
    EXPECT_EQ(pages[1][0].block, heading);
    EXPECT_EQ(pages[1][1].block, body);
}

TEST_F(PdfLayout, ATallBoxSplitsBetweenLinesAndKeepsItsFrame)
{
    const qreal line = lineHeight();
    const BoxStyle frame{QMarginsF(10, 10, 10, 10), 1, Qt::gray, 6, Qt::lightGray, 0, Align::stretch};
    const BlockPtr tall = box(column({lines(25), gap(5), lines(25)}), frame);
    const qreal pageHeight = line * 20 + 22;
    const std::vector<Page> pages = paginate(context, {lines(3), tall}, 400, pageHeight);
    ASSERT_GE(pages.size(), 3u);
    // Page one holds the three lines and a first piece of the box.
    ASSERT_EQ(pages[0].size(), 2u);
    qreal pieces = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (const PlacedBlock &placed : pages[p]) {
            EXPECT_LE(placed.y + placed.block->height(), pageHeight + 0.01) << "page " << p;
            if (placed.block != pages[0][0].block) {
                // Every piece carries its own padding and border: 22 points.
                const qreal content = placed.block->height() - 22;
                EXPECT_GT(content, 0);
                pieces += content;
            }
        }
    }
    // Every line is placed once (the gap at a cut may be dropped).
    EXPECT_NEAR(pieces, 50 * line, 5.01);
    EXPECT_GE(pieces, 50 * line - 0.01);
}

TEST_F(PdfLayout, AWordWiderThanItsBoxWrapsInside)
{
    const BlockPtr word = text(QString(200, QLatin1Char('w')), {10, false, Qt::black});
    word->layout(context, 100);
    EXPECT_GT(word->height(), 3 * lineHeight());
    EXPECT_LE(word->naturalWidth(context, 100), 100);
}

TEST_F(PdfLayout, ContentCellsTakeTheirWidthAndFlexCellsTheRest)
{
    const BlockPtr label = text(QStringLiteral("Done"), {9, true, Qt::black});
    const BlockPtr title = text(QString(60, QLatin1Char('t')), {10, false, Qt::black});
    const BlockPtr line = row({flexCell(title), contentCell(label)}, 8);
    line->layout(context, 300);
    EXPECT_NEAR(label->width() + title->width() + 8, 300, 0.01);
    EXPECT_LT(label->width(), 40);
    EXPECT_GT(title->height(), label->height()); // the title wraps in what is left
}

} // namespace
