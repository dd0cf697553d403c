// The checks of an invoice before it is written: the rules the exchange
// system applies, judged on the values the file will hold (fatturapa_fields.h),
// so that an invoice without problems is one the schema accepts.
#include "core/billing/fatturapa.h"
#include "core/billing/fatturapa_fields.h"
#include "core/billing/invoice_text.h"
#include "core/billing/italian_tax_ids.h"

#include <QRegularExpression>

namespace {

using namespace FatturaPaFields;
using InvoiceText::blank;
using InvoiceText::isDigits;

// A missing value and a blank one both come out as the empty text, so the checks below treat them
// alike.
QString trimmed(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

// Either case passes, because the writer upper-cases the province: "mi" is accepted here and
// written as "MI".
bool isTwoLetters(const QString &text)
{
    return text.size() == 2 && InvoiceText::isAsciiLetter(text.at(0)) &&
           InvoiceText::isAsciiLetter(text.at(1));
}

// Expects the text already compacted and upper-cased. Four fixed places plus 11 to 30 more allow
// 15 to 34 characters.
bool isIban(const QString &compact)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"));
    return form.match(compact).hasMatch();
}

// A certified e-mail address as the file's recipient takes it: one at sign
// with a dot after it, and on both sides dot-separated runs of the ASCII
// characters an address may hold unquoted (no "..", no comma, no brackets).
bool isRecipientEmail(const std::optional<QString> &text)
{
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
                       "@[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)+$"));
    const QString address = trimmed(text);
    return address.size() <= 256 && form.match(address).hasMatch();
}

// True for a wrong id as well as a missing one. One valid id is enough if the other is blank, but
// a mistyped VAT number next to a valid tax code is still a problem, since the writer prints every
// VAT number that is not blank.
bool isItalianCustomerIdMissing(const BillingParty &customer)
{
    const bool validVat = ItalianTaxIds::isValidVat(customer.vatNumber);
    const QString taxCode = trimmed(customer.taxCode);
    return (!validVat && taxCode.isEmpty()) || (!blank(customer.vatNumber) && !validVat) ||
           (!taxCode.isEmpty() && !ItalianTaxIds::isValidTaxCode(taxCode));
}

bool isForeignVatUnfit(const BillingParty &customer)
{
    // Measured after compacting, the form the writer prints, so typed blanks do not count towards
    // the 28 characters.
    const QString vat = InvoiceText::compact(customer.vatNumber);
    return blank(customer.vatNumber) || vat.size() > 28 || !InvoiceText::isPrintableAscii(vat);
}

// Quantity and price are both in hundredths, so a quantity of 150 means 1.50. The total is tested
// too, because two factors within the limit can still have a product above it.
bool isPriceUnfit(const InvoiceLine &line)
{
    return line.quantity <= 0 || line.unitPrice <= 0 || line.quantity > kMaxHundredths ||
           line.unitPrice > kMaxHundredths || line.total() > kMaxHundredths;
}

} // namespace

QList<InvoiceProblem> FatturaPa::validate(const InvoiceDraft &invoice)
{
    QList<InvoiceProblem> problems;
    // The condition states the problem, not the rule: true adds it. Nothing stops at the first
    // one, so the caller gets the whole list in the order of the calls below.
    const auto check = [&problems](bool holds, InvoiceProblem problem) {
        if (holds) {
            problems.append(problem);
        }
    };
    const BillingParty &issuer = invoice.issuer;
    const BillingParty &customer = invoice.customer;

    check(name(issuer).isEmpty(), InvoiceProblem::issuerName);
    check(!ItalianTaxIds::isValidVat(issuer.vatNumber), InvoiceProblem::issuerVat);
    check(!trimmed(issuer.taxCode).isEmpty() && !ItalianTaxIds::isValidTaxCode(issuer.taxCode),
          InvoiceProblem::issuerTaxCode);
    check(address(issuer).isEmpty() || !isDigits(trimmed(issuer.postalCode), 5) || city(issuer).isEmpty() ||
              !isTwoLetters(trimmed(issuer.province)) || !isCountryCode(country(issuer)),
          InvoiceProblem::issuerAddress);
    // The IBAN is optional: a blank one passes and the writer leaves its element out.
    check(!blank(invoice.iban) && !isIban(InvoiceText::compact(invoice.iban)), InvoiceProblem::issuerIban);

    check(name(customer).isEmpty(), InvoiceProblem::customerName);
    check(!isCountryCode(country(customer)), InvoiceProblem::customerCountry);
    // Postal code, province and recipient are judged for Italian customers only. For the others
    // the writer prints fixed values or omits the province, so a check here would refuse an
    // invoice over text that is not used.
    if (customer.isItalian()) {
        check(isItalianCustomerIdMissing(customer), InvoiceProblem::customerVatOrTaxCode);
        check(!isDigits(trimmed(customer.postalCode), 5), InvoiceProblem::customerPostalCode);
        check(!isTwoLetters(trimmed(customer.province)), InvoiceProblem::customerProvince);
        check(!recipientCode(invoice) && !isRecipientEmail(invoice.pec), InvoiceProblem::customerRecipient);
    } else {
        check(isForeignVatUnfit(customer), InvoiceProblem::customerVatOrTaxCode);
    }
    check(address(customer).isEmpty() || city(customer).isEmpty(), InvoiceProblem::customerAddress);

    const QString number = invoice.number.trimmed();
    // Cleaning, which the writer applies later, can only shorten a number of printable ASCII by
    // merging blanks, so one that fits the length here still fits in the file.
    check(number.isEmpty() || number.size() > kNumberLength || !InvoiceText::isPrintableAscii(number),
          InvoiceProblem::number);
    check(invoice.lines.isEmpty(), InvoiceProblem::noLines);
    // With no lines any_of is false, so an empty invoice gets noLines without lineDescription.
    check(std::any_of(invoice.lines.cbegin(), invoice.lines.cend(),
                      [](const InvoiceLine &line) { return description(line).isEmpty(); }),
          InvoiceProblem::lineDescription);
    // The totals too must fit the eleven integer digits the file prints.
    check(std::any_of(invoice.lines.cbegin(), invoice.lines.cend(), isPriceUnfit) ||
              totals(invoice).total() > kMaxHundredths,
          InvoiceProblem::linePrice);
    return problems;
}
