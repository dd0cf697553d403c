// The frame's decisions.
#include "shared/widgets/shell_chrome.h"

#include <QRegularExpression>
#include <QVariantMap>

#include <algorithm>

QString ShellChrome::initials(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("?");
    }
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList words = trimmed.split(whiteSpace, Qt::SkipEmptyParts);
    QString result;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i) {
        // A word's first character: a whole surrogate pair when it is one.
        const QString &word = words[i];
        result += word.left(word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1);
    }
    return result.toUpper();
}

int ShellChrome::clampIndex(int index, int count)
{
    return count <= 0 ? 0 : std::clamp(index, 0, count - 1);
}

QVariantList ShellChrome::bottomEntries(int count)
{
    QVariantList entries;
    const bool folded = overflows(count);
    const int shown = folded ? kOverflowEntry : count;
    for (int i = 0; i < shown; ++i) {
        entries.append(QVariantMap{{QStringLiteral("index"), i}, {QStringLiteral("overflow"), false}});
    }
    if (folded) {
        entries.append(
            QVariantMap{{QStringLiteral("index"), kOverflowEntry}, {QStringLiteral("overflow"), true}});
    }
    return entries;
}

int ShellChrome::highlightedEntry(int selectedIndex, int count)
{
    return overflows(count) && selectedIndex >= kOverflowEntry ? kOverflowEntry : selectedIndex;
}

bool ShellChrome::opensOverflowSheet(int entry, int count)
{
    return overflows(count) && entry == kOverflowEntry;
}

QVariantList ShellChrome::overflowIndices(int count)
{
    QVariantList indices;
    if (overflows(count)) {
        for (int i = kOverflowEntry; i < count; ++i) {
            indices.append(i);
        }
    }
    return indices;
}
