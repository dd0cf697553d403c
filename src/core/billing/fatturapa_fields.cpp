/*
 * Derives the text of invoice fields from parties, lines and drafts, normalised and cut to the
 * field lengths, so that callers share one form of each value. Absent optional texts are treated
 * as empty.
 */
#include "core/billing/fatturapa_fields.h"

#include "core/billing/invoice_text.h"

namespace FatturaPaFields {

QString country(const BillingParty &party)
{
    return party.country.trimmed().toUpper();
}

QString name(const BillingParty &party)
{
    return InvoiceText::field(party.name, kNameLength);
}

QString address(const BillingParty &party)
{
    return InvoiceText::field(party.address.value_or(QString()), kPlaceLength);
}

QString city(const BillingParty &party)
{
    return InvoiceText::field(party.city.value_or(QString()), kPlaceLength);
}

QString description(const InvoiceLine &line)
{
    return InvoiceText::field(line.description, kDescriptionLength);
}

QString unit(const InvoiceLine &line)
{
    QString ascii;
    // Characters above 126 are dropped before the cut, so they use up none of the length. The
    // final trim removes a blank that the cut may leave at the end.
    for (const QChar c : InvoiceText::clean(line.unit.value_or(QString()))) {
        if (c.unicode() <= 126) {
            ascii.append(c);
        }
    }
    return InvoiceText::limit(ascii, kUnitLength).trimmed();
}

std::optional<QString> recipientCode(const InvoiceDraft &invoice)
{
    const QString code = invoice.sdiCode.value_or(QString()).trimmed();
    // The length is tested after trimming, and a code of another length gives none rather than
    // being padded or cut: " abc1234 " gives "ABC1234", "abc123" none.
    if (code.size() != 7) {
        return std::nullopt;
    }
    for (const QChar c : code) {
        if (!InvoiceText::isAsciiDigit(c) && !InvoiceText::isAsciiLetter(c)) {
            return std::nullopt;
        }
    }
    return code.toUpper();
}

// Lower case is refused, so pass text already upper-cased, as country() returns it.
bool isCountryCode(const QString &text)
{
    return text.size() == 2 && text.at(0) >= QLatin1Char('A') && text.at(0) <= QLatin1Char('Z') &&
           text.at(1) >= QLatin1Char('A') && text.at(1) <= QLatin1Char('Z');
}

} // namespace FatturaPaFields
