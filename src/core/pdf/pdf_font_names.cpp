// Inserting subset tags and shifting the cross-reference offsets after them.
#include "core/pdf/pdf_font_names.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

// Collects the six-letter tags from the FontName entries, then puts each one in front of the same
// bare name in the BaseFont entries. Every insertion moves the bytes behind it, so the offsets in
// the cross-reference table and the one after startxref grow by the length of the tags placed
// before them. The output is built only after all checks have passed, so each early return hands
// back the input as it came.
QByteArray tagSubsetFontNames(const QByteArray &pdf)
{
    // Name -> tagged name, from the font descriptors.
    QHash<QByteArray, QByteArray> tagged;
    static const QRegularExpression fontName(QStringLiteral("/FontName /([A-Z]{6})\\+([^\\s/<>\\[\\]()]+)"));
    // Latin-1 maps each byte to one character, so match positions double as byte offsets.
    const QString latin = QString::fromLatin1(pdf);
    for (auto it = fontName.globalMatch(latin); it.hasNext();) {
        const auto match = it.next();
        tagged.insert(match.captured(2).toLatin1(), match.captured(1).toLatin1() + '+');
    }
    if (tagged.isEmpty()) {
        return pdf;
    }

    // Where each tag goes: right after "/BaseFont /" of an untagged subset name.
    QList<std::pair<qsizetype, QByteArray>> insertions;
    static const QRegularExpression baseFont(QStringLiteral("/BaseFont /([^\\s/<>\\[\\]()]+)"));
    for (auto it = baseFont.globalMatch(latin); it.hasNext();) {
        const auto match = it.next();
        // A name that already has its tag is looked up whole, plus sign included, so "ABCDEF+X"
        // misses the key "X" and is not tagged twice.
        const auto tag = tagged.constFind(match.captured(1).toLatin1());
        if (tag != tagged.cend()) {
            insertions.append({match.capturedStart(1), *tag});
        }
    }
    if (insertions.isEmpty()) {
        return pdf;
    }
    // How far a byte at `offset` of the original moves.
    auto shift = [&](qsizetype offset) {
        qsizetype by = 0;
        for (const auto &[at, tag] : insertions) {
            if (at < offset) {
                by += tag.size();
            }
        }
        return by;
    };

    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0) {
        return pdf;
    }
    bool ok = false;
    const qsizetype xref =
        pdf.mid(startxref + 9, 32).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || xref <= 0 || xref >= startxref || !pdf.mid(xref).startsWith("xref")) {
        return pdf;
    }
    // The last copy below runs from the final insertion to the table, so every insertion has to
    // lie before it.
    if (std::any_of(insertions.begin(), insertions.end(), [&](const auto &i) { return i.first > xref; })) {
        return pdf;
    }

    // The table: "xref", then sections "<first> <count>" of 20-byte entries.
    QByteArray table = pdf.mid(xref, startxref - xref);
    qsizetype at = table.indexOf('\n') + 1;
    while (at > 0 && at < table.size() && !table.mid(at).startsWith("trailer")) {
        const qsizetype end = table.indexOf('\n', at);
        if (end < 0) {
            return pdf;
        }
        const QList<QByteArray> header = table.mid(at, end - at).trimmed().split(' ');
        const int count = header.size() == 2 ? header[1].toInt(&ok) : -1;
        if (!ok || count < 0) {
            return pdf;
        }
        at = end + 1;
        for (int i = 0; i < count; ++i, at += 20) {
            // Byte 17 is the entry's type, after ten offset digits, a space, five generation
            // digits and a space. Free entries hold no byte offset.
            if (at + 20 > table.size() || table[at + 17] == 'f') {
                continue;
            }
            const qsizetype offset = table.mid(at, 10).toLongLong(&ok);
            if (!ok) {
                return pdf;
            }
            // Padded to ten digits so entries stay 20 bytes long: 1234 behind one 7-byte tag
            // becomes 0000001241.
            table.replace(at, 10, QByteArray::number(offset + shift(offset)).rightJustified(10, '0'));
        }
    }

    QByteArray out;
    out.reserve(pdf.size() + 64);
    qsizetype copied = 0;
    for (const auto &[offset, tag] : insertions) {
        out += pdf.mid(copied, offset - copied);
        out += tag;
        copied = offset;
    }
    out += pdf.mid(copied, xref - copied);
    out += table;
    out += "startxref\n" + QByteArray::number(xref + shift(xref)) + "\n%%EOF\n";
    return out;
}
