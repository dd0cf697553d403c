// What a narrow day cell's chip shows of its client: whole words on the lines
// its height holds, a word too wide for its line elided; and how many chips a
// cell shows at its width and height.
#include "shared/widgets/month_grid.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

const QString kEllipsis(QChar(0x2026));

QFont chipFont()
{
    QFont font;
    font.setPixelSize(10);
    return font;
}

TEST(MonthGridTest, ANarrowChipBreaksTheClientBetweenWordsAndElidesAWordTooWide)
{
    const QFont font = chipFont();
    const QFontMetricsF metrics(font);
    const qreal lineHeight = metrics.height();
    // Each case's line is as wide as `fits` (and a hair), so the word after
    // it no longer fits. An expected line that ends in an ellipsis is a start
    // of its text cut there.
    struct Case {
        const char *name;
        QString client;
        QString fits;
        qreal lines; // the height, in lines
        QStringList expected;
    };
    const Case cases[] = {
        {"two words, two lines", "Bianchi Spa", "Bianchi", 2, {"Bianchi", "Spa"}},
        {"the second line takes two words", "Pizzeria Da Mario", "Da Mario", 2, {"Pizzeria", "Da Mario"}},
        {"all on one line", "  Rossi   Srl ", "Rossi Srl", 2, {"Rossi Srl"}},
        {"a first word too wide elides, the next line goes on",
         "Ristorante Il Faro",
         "Il Faro",
         2,
         {"Ristorante" + kEllipsis, "Il Faro"}},
        {"the last line elides the words left over",
         "Scuola Primaria Manzoni",
         "Primaria",
         2,
         {"Scuola", "Primaria Manzoni" + kEllipsis}},
        {"a tall box still takes two lines at the most",
         "Scuola Primaria Manzoni",
         "Primaria",
         6,
         {"Scuola", "Primaria Manzoni" + kEllipsis}},
        {"one line of height", "Bianchi Spa", "Bianchi", 1.5, {"Bianchi Spa" + kEllipsis}},
        {"less than a line still shows one", "Bianchi Spa", "Bianchi", 0.5, {"Bianchi Spa" + kEllipsis}},
        {"no client", "", "Bianchi", 2, {}},
    };
    for (const Case &c : cases) {
        const qreal width = metrics.horizontalAdvance(c.fits) + 1;
        const QString text = month_grid::narrowChipText(c.client, font, width, c.lines * lineHeight);
        const QStringList shown = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        ASSERT_EQ(shown.size(), c.expected.size()) << c.name << ": " << text.toStdString();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const QString &line = shown[i];
            const QString &expected = c.expected[i];
            EXPECT_LE(metrics.horizontalAdvance(line), width + 0.5) << c.name << ": " << line.toStdString();
            if (!expected.endsWith(kEllipsis)) {
                EXPECT_EQ(line.toStdString(), expected.toStdString()) << c.name;
                continue;
            }
            const QString start = line.chopped(1);
            EXPECT_TRUE(line.endsWith(kEllipsis) && !start.isEmpty() && expected.startsWith(start))
                << c.name << ": " << line.toStdString();
        }
    }
}

TEST(MonthGridTest, ACellShowsTheChipsThatFitWithTheLineOfTheOthers)
{
    // Chips of 18 with their spacing, the line of the others 14.
    const struct {
        const char *name;
        qreal width, room;
        int count, shown;
    } cases[] = {
        {"three and the line", 170, 3 * 18 + 14, 5, 3},
        {"three without a line", 170, 3 * 18, 3, 3},
        {"the line would not fit under three", 170, 3 * 18 + 13, 5, 2},
        {"one at the least", 170, 10, 5, 1},
        {"fewer interventions than chips", 170, 200, 2, 2},
        {"none", 170, 200, 0, 0},
        {"a narrow cell shows one", 60, 200, 5, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(month_grid::chipsShown(c.width, c.room, 18, 14, c.count), c.shown) << c.name;
    }
}

} // namespace
