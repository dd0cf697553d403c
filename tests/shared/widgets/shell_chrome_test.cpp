// The frame's decisions: where it turns wide, the user's initials, and how
// the bottom bar folds its destinations.
#include "shared/widgets/shell_chrome.h"

#include <gtest/gtest.h>

TEST(ShellChromeTest, TurnsWideAboveNineHundredPixels)
{
    EXPECT_FALSE(ShellChrome::isWide(390));
    EXPECT_FALSE(ShellChrome::isWide(900));
    EXPECT_TRUE(ShellChrome::isWide(900.5));
    EXPECT_TRUE(ShellChrome::isWide(901));
}

TEST(ShellChromeTest, Initials)
{
    const struct {
        QString name;
        QString initials;
    } cases[] = {
        {QStringLiteral("   "), QStringLiteral("?")},
        {QString(), QStringLiteral("?")},
        {QStringLiteral("mario rossi bianchi"), QStringLiteral("MR")},
        {QStringLiteral("giulia"), QStringLiteral("G")},
        {QStringLiteral("  Anna \t\n Maria  "), QStringLiteral("AM")},
        {QStringLiteral("émile zola"), QStringLiteral("ÉZ")},
        {QStringLiteral("\U0001D49C lfa beta"),
         QStringLiteral("\U0001D49CL")}, // a letter outside the BMP stays whole
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ShellChrome::initials(c.name), c.initials) << c.name.toStdString();
    }
}

TEST(ShellChromeTest, BottomBarFoldsSixOrMoreDestinations)
{
    const struct {
        int count;
        bool overflows;
        QList<int> entries; // destination indices; -1 marks the overflow entry
        QList<int> inSheet;
    } cases[] = {
        {3, false, {0, 1, 2}, {}},
        {5, false, {0, 1, 2, 3, 4}, {}},
        {6, true, {0, 1, 2, 3, -1}, {4, 5}},
        {7, true, {0, 1, 2, 3, -1}, {4, 5, 6}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ShellChrome::overflows(c.count), c.overflows) << c.count;
        QList<int> entries;
        for (const QVariant &entry : ShellChrome::bottomEntries(c.count)) {
            const QVariantMap map = entry.toMap();
            entries.append(map.value(QStringLiteral("overflow")).toBool()
                               ? -1
                               : map.value(QStringLiteral("index")).toInt());
        }
        EXPECT_EQ(entries, c.entries) << c.count;
        QList<int> inSheet;
        for (const QVariant &index : ShellChrome::overflowIndices(c.count)) {
            inSheet.append(index.toInt());
        }
        EXPECT_EQ(inSheet, c.inSheet) << c.count;
    }
}

TEST(ShellChromeTest, HighlightAndChoiceOfBottomEntries)
{
    const struct {
        int count;
        int selected;
        int highlighted;
    } highlights[] = {
        {5, 4, 4}, {6, 3, 3}, {6, 4, 4}, {7, 6, 4}, {7, 0, 0},
    };
    for (const auto &c : highlights) {
        EXPECT_EQ(ShellChrome::highlightedEntry(c.selected, c.count), c.highlighted)
            << c.count << "/" << c.selected;
    }
    EXPECT_FALSE(ShellChrome::opensOverflowSheet(4, 5)); // the fifth destination itself
    EXPECT_TRUE(ShellChrome::opensOverflowSheet(4, 6));
    EXPECT_FALSE(ShellChrome::opensOverflowSheet(3, 6));
}

TEST(ShellChromeTest, ClampsTheSelectedIndex)
{
    EXPECT_EQ(ShellChrome::clampIndex(-1, 4), 0);
    EXPECT_EQ(ShellChrome::clampIndex(9, 4), 3);
    EXPECT_EQ(ShellChrome::clampIndex(2, 4), 2);
    EXPECT_EQ(ShellChrome::clampIndex(2, 0), 0);
}
