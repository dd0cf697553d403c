// The frame's decisions.
#include "shared/widgets/shell_chrome.h"

#include <QRegularExpression>
#include <QVariantMap>

#include <algorithm>

#include <QtQml/qqmlextensionplugin.h>

// The navigation entries name the guided tour's anchor type: every program
// that shows the shells gets its module with this one.
Q_IMPORT_QML_PLUGIN(Vantoro_TourAnchorsPlugin)

QString ShellChrome::initials(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("?");
    }
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // The trimmed name is not empty, so there is at least one word, and no word is empty:
    // word.at(0) below is always valid.
    const QStringList words = trimmed.split(whiteSpace, Qt::SkipEmptyParts);
    QString result;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i) {
        // A word's first character: a whole surrogate pair when it is one.
        const QString &word = words[i];
        result += word.left(word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1);
    }
    // Upper-casing can lengthen the text (a sharp s becomes SS), so the result may exceed two
    // characters.
    return result.toUpper();
}

int ShellChrome::clampIndex(int index, int count)
{
    // The count is tested first because std::clamp is undefined when its upper bound lies below
    // the lower one.
    return count <= 0 ? 0 : std::clamp(index, 0, count - 1);
}

QList<int> ShellChrome::shownDestinations(int count, const QVariantList &pinned)
{
    QList<int> shown;
    if (!overflows(count)) {
        for (int i = 0; i < count; ++i) {
            shown.append(i);
        }
        return shown;
    }
    // The pinned destinations first, then the lowest others, up to the
    // entries before the overflow entry; shown in destination order.
    for (const QVariant &value : pinned) {
        const int index = value.toInt();
        // Indices out of range, repeated ones and pins beyond the fourth are passed over, so the
        // bar never exceeds its folded size. With 7 destinations and 5 and 6 pinned, these two go
        // in first, the loop below adds 0 and 1, and 2, 3 and 4 are left for the sheet.
        if (index >= 0 && index < count && !shown.contains(index) && shown.size() < kFoldedEntries) {
            shown.append(index);
        }
    }
    for (int i = 0; i < count && shown.size() < kFoldedEntries; ++i) {
        if (!shown.contains(i)) {
            shown.append(i);
        }
    }
    // The pins were appended first, so without sorting they would stand before lower destinations.
    std::sort(shown.begin(), shown.end());
    return shown;
}

QVariantList ShellChrome::bottomEntries(int count, const QVariantList &pinned)
{
    QVariantList entries;
    for (int index : shownDestinations(count, pinned)) {
        // The index is the destination's number, not the place in the bar: 7 destinations with 5
        // pinned give 0, 1, 2, 5 and then the overflow entry.
        entries.append(QVariantMap{{QStringLiteral("index"), index}, {QStringLiteral("overflow"), false}});
    }
    if (overflows(count)) {
        entries.append(
            QVariantMap{{QStringLiteral("index"), kOverflowEntry}, {QStringLiteral("overflow"), true}});
    }
    return entries;
}

int ShellChrome::highlightedEntry(int selectedIndex, int count, const QVariantList &pinned)
{
    // Needs the same count and pins as bottomEntries, or the highlight could name an entry the bar
    // does not show. Without overflow the selected index comes back unchecked.
    return overflows(count) && !shownDestinations(count, pinned).contains(selectedIndex) ? kOverflowEntry
                                                                                         : selectedIndex;
}

bool ShellChrome::opensOverflowSheet(int entry, int count)
{
    // The count matters too: in a bar that does not fold, -1 opens nothing.
    return overflows(count) && entry == kOverflowEntry;
}

QVariantList ShellChrome::overflowIndices(int count, const QVariantList &pinned)
{
    QVariantList indices;
    // Lists exactly what shownDestinations leaves out, in ascending order; the list stays empty
    // when the bar does not fold.
    if (overflows(count)) {
        const QList<int> shown = shownDestinations(count, pinned);
        for (int i = 0; i < count; ++i) {
            if (!shown.contains(i)) {
                indices.append(i);
            }
        }
    }
    return indices;
}
