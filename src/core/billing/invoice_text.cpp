/*
 * Holds the character tests and clean-up steps that decide how typed text appears in the invoice
 * file. The tests report whether a text fits, while the other functions return a changed copy and
 * silently drop what does not belong. Functions that take an optional treat a missing text as an
 * empty one. An element's text passes through field, which combines limit and clean.
 */
#include "core/billing/invoice_text.h"

namespace InvoiceText {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126) {
            return false;
        }
    }
    return true;
}

bool isDigits(const QString &text, qsizetype count)
{
    if (text.size() != count) {
        return false;
    }
    for (const QChar c : text) {
        if (!isAsciiDigit(c)) {
            return false;
        }
    }
    return true;
}

// Letters and signs vanish without notice, so the result says nothing about whether the entry was
// valid; that has to be checked on the original text.
QString digits(const std::optional<QString> &text)
{
    QString result;
    for (const QChar c : text.value_or(QString())) {
        if (isAsciiDigit(c)) {
            result.append(c);
        }
    }
    return result;
}

QString compact(const std::optional<QString> &text)
{
    QString result;
    for (const QChar c : text.value_or(QString())) {
        if (!c.isSpace()) {
            result.append(c);
        }
    }
    return result.toUpper();
}

bool blank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

QString limit(const QString &text, qsizetype max)
{
    return text.trimmed().left(max);
}

QString clean(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool inSpace = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Tested before the range below, so tabs, line breaks and the no-break space U+00A0 become
        // a plain blank instead of being dropped or kept.
        if (c.isSpace()) {
            if (!inSpace) {
                result.append(QLatin1Char(' '));
            }
            inSpace = true;
            continue;
        }
        inSpace = false;
        switch (u) {
        case 0x2018:
        case 0x2019:
        case 0x201A:
        case 0x2032:
            result.append(QLatin1Char('\''));
            // Inside the switch, continue moves on to the next character of the text, skipping the
            // range test after it.
            continue;
        case 0x201C:
        case 0x201D:
        case 0x201E:
        case 0x2033:
            result.append(QLatin1Char('"'));
            continue;
        case 0x2013:
        case 0x2014:
        case 0x2212:
            result.append(QLatin1Char('-'));
            continue;
        case 0x2026:
            result.append(QLatin1String("..."));
            continue;
        case 0x20AC:
            result.append(QLatin1String("EUR"));
            continue;
        default:
            break;
        }
        // The gap from 127 to 159 leaves out control characters. An emoji disappears whole, as
        // both halves of its surrogate pair lie above 0xFF.
        if ((u >= 32 && u <= 126) || (u >= 0xA0 && u <= 0xFF)) {
            result.append(c);
        }
    }
    return result.trimmed();
}

QString field(const QString &text, qsizetype max)
{
    // With max 10, "Servizio €" passes the first cut, grows to "Servizio EUR" and is cut to
    // "Servizio E". Because of the first cut, text beyond max does not move up when cleaning
    // removes characters.
    return limit(clean(limit(text, max)), max);
}

} // namespace InvoiceText
