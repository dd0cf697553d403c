// The text rules of the invoice file, shared by the writer and the checks so
// that what the checks judge is exactly what the file holds. Digits are the
// ASCII digits 0-9 only: other scripts' digits are refused by the file's
// postal codes and tax ids.
#pragma once

#include <QString>

#include <optional>

namespace InvoiceText {

bool isAsciiDigit(QChar c);
bool isAsciiLetter(QChar c);
// Every character between the blank and the tilde.
bool isPrintableAscii(const QString &text);
// Exactly count ASCII digits.
bool isDigits(const QString &text, qsizetype count);

// Only the ASCII digits (none gives the empty text).
QString digits(const std::optional<QString> &text);
// Every whitespace character removed, upper-cased (none gives the empty text).
QString compact(const std::optional<QString> &text);
// None, or empty after trimming.
bool blank(const std::optional<QString> &text);

// Trimmed, then the first max characters.
QString limit(const QString &text, qsizetype max);
// Typographic quotes, dashes, the ellipsis and the euro sign in ASCII, runs
// of whitespace as one blank, every character outside printable ASCII and
// U+00A0-U+00FF removed, trimmed.
QString clean(const QString &text);
// The text of an element of at most max characters: cut, cleaned, and cut
// again, since cleaning lengthens "€" to "EUR" and "…" to "...".
QString field(const QString &text, qsizetype max);

} // namespace InvoiceText
