/*
 * Checks Italian VAT numbers and tax codes by their form and their check character, without
 * looking anything up. A tax code of eleven digits is handed to the VAT check; one of sixteen
 * characters has its own sum, in which odd and even places count differently. Both ignore
 * whitespace and letter case and refuse a missing text.
 */
#include "core/billing/italian_tax_ids.h"

#include "core/billing/invoice_text.h"

#include <array>

namespace {

// What a character in an odd place (1st, 3rd, ...) counts in the tax code's
// check, by letter A-Z; a digit counts as the letter at its place (0 as A).
constexpr std::array<int, 26> kOddPlaceValues{1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                              20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

// The character's place: digits 0-9, letters A = 0; -1 for anything else.
int placeOf(QChar c)
{
    if (InvoiceText::isAsciiDigit(c)) {
        return c.unicode() - u'0';
    }
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
        return c.unicode() - u'A';
    }
    return -1;
}

} // namespace

bool ItalianTaxIds::isValidVat(const std::optional<QString> &text)
{
    QString rest;
    for (const QChar c : text.value_or(QString())) {
        if (!c.isSpace()) {
            rest.append(c);
        }
    }
    if (rest.size() >= 2 && (rest.at(0) == QLatin1Char('I') || rest.at(0) == QLatin1Char('i')) &&
        (rest.at(1) == QLatin1Char('T') || rest.at(1) == QLatin1Char('t'))) {
        rest = rest.mid(2);
    }
    if (!InvoiceText::isDigits(rest, 11)) {
        return false;
    }
    // Every second digit is doubled, less 9 when above 9. For 01234567897 the plain digits give 20
    // and the doubled ones 23, together 43, so the last digit has to be 7.
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        const int digit = rest.at(i).unicode() - u'0';
        if (i % 2 == 0) {
            sum += digit;
        } else {
            const int doubled = digit * 2;
            sum += doubled > 9 ? doubled - 9 : doubled;
        }
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
    return rest.at(10).unicode() - u'0' == (10 - sum % 10) % 10;
}

bool ItalianTaxIds::isValidTaxCode(const std::optional<QString> &text)
{
    const QString code = InvoiceText::compact(text);
    if (InvoiceText::isDigits(code, 11)) {
        return isValidVat(code);
    }
    if (code.size() != 16 || placeOf(code.at(15)) < 0 || InvoiceText::isAsciiDigit(code.at(15))) {
        return false;
    }
    int sum = 0;
    for (int i = 0; i < 15; ++i) {
        const int place = placeOf(code.at(i));
        if (place < 0) {
            return false;
        }
        // The index starts at 0, so an even index is an odd place. "B" or "1" counts 0 in the
        // first place and 1 in the second.
        sum += i % 2 == 0 ? kOddPlaceValues[static_cast<std::size_t>(place)] : place;
    }
    return code.at(15).unicode() - u'A' == sum % 26;
}
