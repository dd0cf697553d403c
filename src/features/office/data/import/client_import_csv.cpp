// The CSV reader of the client import.
#include "features/office/data/import/client_import_csv.h"

#include "features/office/data/import/client_import_file.h"

#include <array>

namespace {

// Blank lines use up this allowance too, though they add nothing to a score.
constexpr int kScoredLines = 10;

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The first lines of the text from `start`, at most `count`, blank ones
// included.
QList<QStringView> firstLines(QStringView text, int count)
{
    QList<QStringView> lines;
    qsizetype begin = 0;
    // Stops at the end of the text, so a final line end does not yield one more blank line. The
    // views point into the text, which must outlive them.
    while (begin < text.size() && lines.size() < count) {
        qsizetype end = begin;
        while (end < text.size() && !isLineEnd(text[end])) {
            ++end;
        }
        lines.append(text.mid(begin, end - begin));
        // CR LF is one line end; counted as two, it would put a blank line after each line and
        // halve the sample.
        if (end < text.size() && text[end] == QLatin1Char('\r') && end + 1 < text.size() &&
            text[end + 1] == QLatin1Char('\n')) {
            ++end;
        }
        begin = end + 1;
    }
    return lines;
}

// Collects the fields of the current row and the rows kept so far, within
// the cell limit.
class RowCollector {
public:
    void addField(QString field)
    {
        // Tested before adding, counting the open row as well, so a single endless row is stopped
        // too. Exactly kMaxImportCells fields pass; the next one throws.
        if (m_cells + m_fields.size() >= kMaxImportCells) {
            throw ClientImportReadError("the file holds more than " + std::to_string(kMaxImportCells) +
                                        " cells");
        }
        m_fields.append(std::move(field));
    }
    // Ends the row; a row of empty fields only is dropped.
    void endRow()
    {
        bool blank = true;
        for (const QString &field : std::as_const(m_fields)) {
            blank = blank && field.isEmpty();
        }
        // Only kept rows count towards the total. A field of spaces is not empty, so its row is
        // kept.
        if (!blank) {
            m_cells += m_fields.size();
            m_rows.append(std::move(m_fields));
        }
        // Clears a dropped row, and gives the moved-from list a defined state for the next one.
        m_fields = QStringList();
    }
    QList<QStringList> take() { return std::move(m_rows); }

private:
    QList<QStringList> m_rows;
    QStringList m_fields;
    qint64 m_cells = 0;
};

} // namespace

CsvDelimiter detectCsvDelimiter(const QString &text)
{
    const QString sepPrefix = QStringLiteral("sep=");
    if (text.startsWith(sepPrefix)) {
        qsizetype end = sepPrefix.size();
        while (end < text.size() && !isLineEnd(text[end])) {
            ++end;
        }
        const QString delimiter = text.mid(sepPrefix.size(), end - sepPrefix.size()).trimmed();
        if (!delimiter.isEmpty()) {
            if (end + 1 < text.size() && text[end] == QLatin1Char('\r') &&
                text[end + 1] == QLatin1Char('\n')) {
                ++end;
            }
            // For "sep=;" with CR LF, end moves from 5 to 6 and the data starts at 7. Without a
            // line end the start is capped at the text's size, which leaves no rows.
            return {delimiter, qMin(end + 1, text.size())};
        }
    }

    static const std::array<QChar, 4> candidates{QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t'),
                                                 QLatin1Char('|')};
    const QList<QStringView> lines = firstLines(text, kScoredLines);
    std::optional<QChar> best;
    // Below any real score, so a delimiter that occurs only after the sampled lines, scoring 0,
    // still beats the comma fallback.
    qint64 bestScore = -1;
    for (const QChar candidate : candidates) {
        if (!text.contains(candidate)) {
            continue;
        }
        qint64 score = 0;
        qsizetype previous = -1;
        for (const QStringView line : lines) {
            if (line.isEmpty()) {
                continue;
            }
            const qsizetype count = line.count(candidate);
            score += count;
            if (count > 0) {
                // Rewards a steady column count. Counts of 2, 0 and 2 give 2 + 0 + 2 plus a bonus
                // of 2, so 6: a line without the candidate does not break the run.
                if (count == previous) {
                    score += 2;
                }
                previous = count;
            }
        }
        // Strictly greater, so a tie stays with the earlier candidate.
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return {QString(best.value_or(QLatin1Char(','))), 0};
}

QList<QStringList> parseCsvText(const QString &text)
{
    const CsvDelimiter detected = detectCsvDelimiter(text);
    // May be longer than one character when a "sep=" line names it. It is never empty, which the
    // loop relies on: an empty one would match everywhere without moving on.
    const QStringView delimiter(detected.delimiter);
    const QStringView all(text);
    const QChar quote = QLatin1Char('"');

    RowCollector rows;
    QString field;
    bool fieldStart = true;
    // Whether anything of the current row has been read (a last line without
    // a line end is a row too).
    bool rowOpen = false;
    qsizetype i = detected.dataStart;
    while (i < all.size()) {
        const QChar c = all[i];
        // A quote opens a quoted field only as its first character; in a"b it is plain text.
        if (fieldStart && c == quote) {
            rowOpen = true;
            fieldStart = false;
            ++i;
            // Reads up to the closing quote, or to the end of the text if there is none. Text
            // after the closing quote is appended to the same field, so "ab"c gives abc.
            while (i < all.size()) {
                if (all[i] == quote) {
                    if (i + 1 < all.size() && all[i + 1] == quote) {
                        field.append(quote);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.append(all[i]);
                ++i;
            }
            continue;
        }
        if (all.mid(i).startsWith(delimiter)) {
            rows.addField(std::exchange(field, QString()));
            fieldStart = true;
            // A delimiter promises another field, so a text ending in "a," still yields a row of
            // two fields, the second empty.
            rowOpen = true;
            i += delimiter.size();
            continue;
        }
        if (isLineEnd(c)) {
            rows.addField(std::exchange(field, QString()));
            rows.endRow();
            fieldStart = true;
            rowOpen = false;
            i += (c == QLatin1Char('\r') && i + 1 < all.size() && all[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            continue;
        }
        field.append(c);
        fieldStart = false;
        rowOpen = true;
        ++i;
    }
    // Skipped after a final line end, which has already closed its row.
    if (rowOpen) {
        rows.addField(std::move(field));
        rows.endRow();
    }
    return rows.take();
}

QList<QStringList> parseCsvBytes(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    // Left in, the mark would hide a "sep=" line or an opening quote at the start and stick to the
    // first header.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return parseCsvText(text);
}
