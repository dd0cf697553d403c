// The frame's decisions: where it turns wide, the user's initials, and how
// the bottom bar folds its destinations.
#include "shared/widgets/shell_chrome.h"

#include <gtest/gtest.h>

// The limit itself is still narrow. The width counts with its fraction: cut to a whole number,
// 900.5 would become 900 and fail.
TEST(ShellChromeTest, TurnsWideAboveNineHundredPixels)
{
    EXPECT_FALSE(ShellChrome::isWide(390));
    EXPECT_FALSE(ShellChrome::isWide(900));
    EXPECT_TRUE(ShellChrome::isWide(900.5));
    EXPECT_TRUE(ShellChrome::isWide(901));
}

// The initials are the first letters, in upper case, of the first two words; a third word is
// ignored. Spaces, tabs and line breaks in any number separate words, and a name without words
// gives a question mark.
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

// Up to five destinations each have their own entry. From six on, the first four stay and the
// fifth place opens the sheet with the rest: of seven, 0 to 3 stay on the bar and 4, 5 and 6 go to
// the sheet.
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
            // The flag is read first, so this test does not depend on the index the overflow entry
            // carries.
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

// A selected destination that sits in the sheet lights the overflow entry in its place: index 4
// lights itself among five, but the overflow entry among six.
TEST(ShellChromeTest, HighlightAndChoiceOfBottomEntries)
{
    const int more = ShellChrome::kOverflowEntry;
    const struct {
        int count;
        int selected;
        int highlighted;
    } highlights[] = {
        {5, 4, 4}, {6, 3, 3}, {6, 4, more}, {7, 6, more}, {7, 0, 0},
    };
    for (const auto &c : highlights) {
        EXPECT_EQ(ShellChrome::highlightedEntry(c.selected, c.count), c.highlighted)
            << c.count << "/" << c.selected;
    }
    // The sheet opens only when the overflow entry is chosen and the bar is folded. With five
    // destinations even the overflow value opens nothing.
    EXPECT_FALSE(ShellChrome::opensOverflowSheet(4, 5)); // the fifth destination itself
    EXPECT_TRUE(ShellChrome::opensOverflowSheet(more, 6));
    EXPECT_FALSE(ShellChrome::opensOverflowSheet(more, 5));
    EXPECT_FALSE(ShellChrome::opensOverflowSheet(3, 6));
}

// A pin takes one of the four places before the overflow entry, and the lowest unpinned indices
// fill the others. With seven and 6 pinned, 0, 1 and 2 join it and 3, 4 and 5 go to the sheet.
// Both lists stay in ascending order.
TEST(ShellChromeTest, PinnedDestinationsStayOnTheFoldedBar)
{
    const int more = ShellChrome::kOverflowEntry;
    const struct {
        int count;
        QVariantList pinned;
        QList<int> entries; // destination indices; -1 marks the overflow entry
        QList<int> inSheet;
        int selected;
        int highlighted;
    } cases[] = {
        // The technician's seven sections with attendance (the last) pinned.
        {7, {6}, {0, 1, 2, 6, more}, {3, 4, 5}, 6, 6},
        {7, {6}, {0, 1, 2, 6, more}, {3, 4, 5}, 3, more},
        // A pinned destination among the first four changes nothing.
        {6, {1}, {0, 1, 2, 3, more}, {4, 5}, 4, more},
        // Pinned index 4 is an entry of its own, not the overflow entry.
        {6, {4}, {0, 1, 2, 4, more}, {3, 5}, 4, 4},
        // Out-of-range pins are ignored; five destinations never fold.
        {6, {9, -1}, {0, 1, 2, 3, more}, {4, 5}, 0, 0},
        {5, {4}, {0, 1, 2, 3, 4}, {}, 4, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " pinned " << c.entries.size());
        QList<int> entries;
        for (const QVariant &entry : ShellChrome::bottomEntries(c.count, c.pinned)) {
            // The index is read without the flag here, so the overflow entry must carry
            // kOverflowEntry as its index.
            entries.append(entry.toMap().value(QStringLiteral("index")).toInt());
        }
        EXPECT_EQ(entries, c.entries);
        QList<int> inSheet;
        for (const QVariant &index : ShellChrome::overflowIndices(c.count, c.pinned)) {
            inSheet.append(index.toInt());
        }
        EXPECT_EQ(inSheet, c.inSheet);
        // The highlight needs the same pins as the bar: without them, index 6 of seven would light
        // the overflow entry although it has its own.
        EXPECT_EQ(ShellChrome::highlightedEntry(c.selected, c.count, c.pinned), c.highlighted);
    }
}

TEST(ShellChromeTest, ClampsTheSelectedIndex)
{
    EXPECT_EQ(ShellChrome::clampIndex(-1, 4), 0);
    EXPECT_EQ(ShellChrome::clampIndex(9, 4), 3);
    EXPECT_EQ(ShellChrome::clampIndex(2, 4), 2);
    // With no destinations the result is 0, not -1, so a clamped index does not prove that a
    // destination exists.
    EXPECT_EQ(ShellChrome::clampIndex(2, 0), 0);
}
