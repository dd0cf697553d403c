/*
 * Fills a pattern's tokens to make an invoice number and reads the sequence number back out of an
 * issued one. Both directions fill the year tokens through format, so a number is matched against
 * the same year text it was made with. No state is kept; pattern and year come with each call.
 */
#include "core/billing/invoice_numbering.h"

#include "core/billing/invoice_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString padded(int value, int width)
{
    // Widened to 64 bits before taking the absolute value, since the smallest int has no positive
    // counterpart. The sign stays outside the padding: -5 at width 4 gives "-0005".
    const QString digits =
        QString::number(qAbs(static_cast<qint64>(value))).rightJustified(width, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// Stands for "{n}" while the year tokens are filled; a valid pattern never
// holds it.
constexpr QChar kMarker = QChar(0);

} // namespace

QString InvoiceNumbering::format(const QString &pattern, int number, int year)
{
    QString result = pattern;
    result.replace(QLatin1String("{aaaa}"), padded(year, 4));
    // The second remainder keeps a negative year within 0 to 99: -1 gives 99.
    result.replace(QLatin1String("{aa}"), padded(((year % 100) + 100) % 100, 2));
    result.replace(QLatin1String("{n}"), QString::number(number));
    return result;
}

bool InvoiceNumbering::isValidPattern(const QString &pattern)
{
    // The length is judged with a five-digit sequence number: "FT-{n}/{aaaa}" becomes
    // "FT-99999/2000", 13 characters.
    return pattern.contains(QLatin1String("{n}")) && pattern == pattern.trimmed() &&
           InvoiceText::isPrintableAscii(pattern) && format(pattern, 99999, 2000).size() <= 20;
}

std::optional<int> InvoiceNumbering::sequenceOf(const QString &pattern, const QString &invoiceNumber,
                                                int year)
{
    QString marked = pattern;
    // Hides "{n}" before format runs, which would otherwise replace it with the 0 passed below.
    marked.replace(QLatin1String("{n}"), QString(kMarker));
    const QString filled = format(marked, 0, year);
    if (!filled.contains(kMarker)) {
        return std::nullopt;
    }
    // The pieces between markers are escaped so that a dot or bracket in the pattern matches
    // itself. For "{n}/{aa}" in 2024 they are "" and "/24", and "12/24" yields 12. Nine digits at
    // most keep the value within an int.
    QStringList pieces = filled.split(kMarker);
    for (QString &piece : pieces) {
        piece = QRegularExpression::escape(piece);
    }
    const QRegularExpression expression(
        QRegularExpression::anchoredPattern(pieces.join(QLatin1String("([0-9]{1,9})"))));
    const QRegularExpressionMatch match = expression.match(invoiceNumber.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    std::optional<int> value;
    // Repeated numbers are compared by value, not by text: under "{n}-{n}", "7-007" gives 7 and
    // "7-8" gives none.
    for (int group = 1; group <= expression.captureCount(); ++group) {
        const int captured = match.captured(group).toInt();
        if (value && *value != captured) {
            return std::nullopt;
        }
        value = captured;
    }
    if (!value || *value <= 0) {
        return std::nullopt;
    }
    return value;
}
