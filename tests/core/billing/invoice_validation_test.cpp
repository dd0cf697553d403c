// What keeps an invoice or a billing profile from the exchange system, and
// the texts of the problems.
#include "billing_fixtures.h"
#include "core/billing/invoice_problem.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"

#include <QSet>

#include <functional>
#include <limits>

namespace {

using P = InvoiceProblem;
using Change = std::function<void(InvoiceDraft &)>;

// The count goes first in this QString constructor. The length cases below use it to build texts
// that sit exactly on a limit or one character past it.
QString repeated(QChar c, int count)
{
    return QString(count, c);
}

} // namespace

// Each row changes one valid draft and names the complete list of problems that must follow.
// Because whole lists are compared, a row fails on an extra problem or a different order as well
// as on a missing one. The first row changes nothing and so proves that the fixture itself has no
// problems; without it the other rows would say little.
TEST(InvoiceValidationTest, EachRuleGivesItsProblem)
{
    const struct {
        const char *name;
        Change change;
        QList<P> problems;
    } cases[] = {
        {"valid", [](InvoiceDraft &) {}, {}},
        {"issuer abroad with an Italian VAT", [](InvoiceDraft &d) { d.issuer.country = "DE"; }, {}},
        {"issuer abroad with a foreign VAT",
         [](InvoiceDraft &d) {
             // The row above moves the issuer to Germany with the Italian VAT number left in place
             // and gets no problem. The issuer's number is therefore held to the Italian rules
             // whatever the country, and a German one is refused.
             d.issuer.country = "DE";
             d.issuer.vatNumber = "DE123456789";
         },
         {P::issuerVat}},
        {"issuer name blank", [](InvoiceDraft &d) { d.issuer.name = "   "; }, {P::issuerName}},
        {"issuer name of emoji",
         [](InvoiceDraft &d) { d.issuer.name = "\U0001F400\U0001F400"; },
         {P::issuerName}},
        {"issuer VAT missing", [](InvoiceDraft &d) { d.issuer.vatNumber.reset(); }, {P::issuerVat}},
        {"issuer tax code invalid",
         [](InvoiceDraft &d) { d.issuer.taxCode = "RSSMRA85T10A562T"; },
         {P::issuerTaxCode}},
        {"issuer tax code blank", [](InvoiceDraft &d) { d.issuer.taxCode = "  "; }, {}},
        {"issuer address in Cyrillic",
         [](InvoiceDraft &d) { d.issuer.address = "Улица"; },
         {P::issuerAddress}},
        {"issuer postal code of four digits",
         [](InvoiceDraft &d) { d.issuer.postalCode = "2012"; },
         {P::issuerAddress}},
        {"issuer postal code in Arabic-Indic digits",
         [](InvoiceDraft &d) { d.issuer.postalCode = QString::fromUtf16(u"\u0662\u0660\u0661\u0662\u0661"); },
         {P::issuerAddress}},
        {"issuer province of one letter",
         [](InvoiceDraft &d) { d.issuer.province = "M"; },
         {P::issuerAddress}},
        {"issuer country of one letter", [](InvoiceDraft &d) { d.issuer.country = "I"; }, {P::issuerAddress}},
        {"IBAN typed in groups", [](InvoiceDraft &d) { d.iban = "it60 x054 2811 1010 0000 0123 456"; }, {}},
        {"IBAN too short", [](InvoiceDraft &d) { d.iban = "IT60X054"; }, {P::issuerIban}},
        {"IBAN blank", [](InvoiceDraft &d) { d.iban = " "; }, {}},
        {"customer name of emoji",
         [](InvoiceDraft &d) { d.customer.name = "\U0001F600"; },
         {P::customerName}},
        {"customer country of one letter",
         [](InvoiceDraft &d) { d.customer.country = "D"; },
         {P::customerCountry}},
        {"customer country with a digit",
         [](InvoiceDraft &d) { d.customer.country = "D1"; },
         {P::customerCountry}},
        {"customer with a tax code only",
         [](InvoiceDraft &d) {
             // A blank VAT number counts as not given, so a valid tax code is enough for an
             // Italian customer.
             d.customer.vatNumber = " ";
             d.customer.taxCode = "VRDGPP80A01H501U";
         },
         {}},
        {"customer with an invalid VAT and a valid tax code",
         [](InvoiceDraft &d) {
             // The last digit is one more than in 00743110157, so the check digit is wrong. A
             // number that is filled in must be valid even when the tax code beside it would do
             // alone; the next row shows the same the other way round.
             d.customer.vatNumber = "00743110158";
             d.customer.taxCode = "VRDGPP80A01H501U";
         },
         {P::customerVatOrTaxCode}},
        {"customer with a valid VAT and an invalid tax code",
         [](InvoiceDraft &d) { d.customer.taxCode = "VRDGPP80A01H501A"; },
         {P::customerVatOrTaxCode}},
        {"customer postal code in Arabic-Indic digits",
         [](InvoiceDraft &d) {
             // These are the digits 10121 in Arabic-Indic characters. QChar::isDigit accepts them,
             // so a test of length and isDigit would let them through; the postal code has to be
             // made of ASCII digits.
             d.customer.postalCode = QString::fromUtf16(u"\u0661\u0660\u0661\u0662\u0661");
         },
         {P::customerPostalCode}},
        {"customer province blank",
         [](InvoiceDraft &d) { d.customer.province.reset(); },
         {P::customerProvince}},
        {"recipient 0000000 without PEC", [](InvoiceDraft &d) { d.sdiCode = "0000000"; }, {}},
        {"six characters and a PEC",
         [](InvoiceDraft &d) {
             // A code of six characters passes here together with a well-formed PEC. The next row
             // keeps the code and spoils the PEC, and the recipient is refused.
             d.sdiCode = "ABC123";
             d.pec = "fatture@pec.example.it";
         },
         {}},
        {"six characters and a PEC without a dot after the at sign",
         [](InvoiceDraft &d) {
             d.sdiCode = "ABC123";
             d.pec = "fatture@pec";
         },
         {P::customerRecipient}},
        {"PEC with two dots",
         [](InvoiceDraft &d) {
             // With the code removed the PEC is the one recipient left, so its form alone decides
             // the result in this row and in those after it that do the same.
             d.sdiCode.reset();
             d.pec = "fatture..bianchi@pec.it";
         },
         {P::customerRecipient}},
        {"PEC with a comma",
         [](InvoiceDraft &d) {
             d.sdiCode.reset();
             d.pec = "fatture,bianchi@pec.it";
         },
         {P::customerRecipient}},
        {"PEC with brackets",
         [](InvoiceDraft &d) {
             d.sdiCode.reset();
             d.pec = "(fatture)@pec.it";
         },
         {P::customerRecipient}},
        {"PEC with a Latin-1 letter",
         [](InvoiceDraft &d) {
             // The letter è exists in Latin-1, yet it is refused in a PEC; the same holds for À in
             // the recipient code of the next row.
             d.sdiCode.reset();
             d.pec = "fattur\u00E8@pec.it";
         },
         {P::customerRecipient}},
        {"recipient code with a Latin-1 letter",
         [](InvoiceDraft &d) { d.sdiCode = "\u00C0BC1234"; },
         {P::customerRecipient}},
        {"French customer without postal code, province and recipient",
         [](InvoiceDraft &d) {
             // Postal code, province and recipient are demanded of Italian customers but not of
             // this French one, whose VAT number is still needed, as the row after this shows.
             d.customer.country = "FR";
             d.customer.vatNumber = "FR12345678901";
             d.customer.postalCode.reset();
             d.customer.province.reset();
             d.sdiCode.reset();
         },
         {}},
        {"foreign customer without VAT",
         [](InvoiceDraft &d) {
             d.customer.country = "FR";
             d.customer.vatNumber.reset();
         },
         {P::customerVatOrTaxCode}},
        {"foreign VAT of 28 characters",
         [](InvoiceDraft &d) {
             // Blanks don't count towards the length: the typed text has 29 characters, but FR and
             // 26 digits make 28, the longest that passes.
             d.customer.country = "FR";
             d.customer.vatNumber = "FR " + repeated('1', 26);
         },
         {}},
        {"foreign VAT of 29 characters",
         [](InvoiceDraft &d) {
             // One digit more gives 29 characters without the blank, one past the limit.
             d.customer.country = "FR";
             d.customer.vatNumber = "FR " + repeated('1', 27);
         },
         {P::customerVatOrTaxCode}},
        {"customer address in Cyrillic",
         [](InvoiceDraft &d) { d.customer.address = "Улица"; },
         {P::customerAddress}},
        {"customer city of emoji",
         [](InvoiceDraft &d) { d.customer.city = "\U0001F3D9"; },
         {P::customerAddress}},
        {"number of 20 characters", [](InvoiceDraft &d) { d.number = repeated('7', 20); }, {}},
        {"number of 21 characters", [](InvoiceDraft &d) { d.number = repeated('7', 21); }, {P::number}},
        {"number of blanks", [](InvoiceDraft &d) { d.number = "   "; }, {P::number}},
        {"number with a degree sign", [](InvoiceDraft &d) { d.number = "N\u00B0 5"; }, {P::number}},
        {"no lines", [](InvoiceDraft &d) { d.lines.clear(); }, {P::noLines}},
        {"description of emoji",
         [](InvoiceDraft &d) { d.lines[0].description = "\U0001F400"; },
         {P::lineDescription}},
        {"two lines without price",
         [](InvoiceDraft &d) {
             // Both lines lack a price, yet the problem is listed once: the result names kinds of
             // problems and not the lines that have them.
             d.lines[0].unitPrice = 0;
             d.lines.append(d.lines[0]);
         },
         {P::linePrice}},
        {"quantity of zero", [](InvoiceDraft &d) { d.lines[0].quantity = 0; }, {P::linePrice}},
        {"a total beyond eleven integer digits",
         [](InvoiceDraft &d) {
             // Read with two decimals, as the digits are grouped, this is 1,000,000.00 times
             // 1,000,000.00, or a one with twelve zeros: thirteen integer digits where eleven are
             // allowed. The raw product, 10 to the power of 16, still fits 64 bits, so the size of
             // the total is what is refused here; the next row covers the overflow.
             d.lines[0].quantity = 1'000'000'00;
             d.lines[0].unitPrice = 1'000'000'00;
         },
         {P::linePrice}},
        {"a product beyond 64 bits",
         [](InvoiceDraft &d) { d.lines[0].quantity = std::numeric_limits<qint64>::max(); },
         {P::linePrice}},
        {"problems in the order of the checks",
         [](InvoiceDraft &d) {
             // The fields are spoiled in another order than the one expected, which shows that the
             // list follows the checks: issuer first, then customer, then number. Within the
             // customer the postal code comes before the address.
             d.number.clear();
             d.customer.address.reset();
             d.customer.postalCode = "1";
             d.issuer.name.clear();
         },
         {P::issuerName, P::customerPostalCode, P::customerAddress, P::number}},
    };
    for (const auto &c : cases) {
        // A new draft for each row keeps one row's change from reaching the next.
        InvoiceDraft draft = validDraft();
        c.change(draft);
        EXPECT_EQ(FatturaPa::validate(draft), c.problems) << c.name;
    }
}

TEST(InvoiceValidationTest, CustomerProblemsOfAProfile)
{
    // With no country set here, the profile is checked as an Italian customer: postal code,
    // province and recipient are reported, but the country is not. The company code does not stand
    // in for the legal name.
    CompanyBillingProfile empty;
    empty.companyCode = QStringLiteral("ACME");
    EXPECT_EQ(customerProblems(empty),
              (QList<P>{P::customerName, P::customerVatOrTaxCode, P::customerPostalCode, P::customerProvince,
                        P::customerRecipient, P::customerAddress}));
    // A country of one letter is a problem itself, and since it is not Italy the three Italian
    // demands drop out of the list.
    empty.country = QStringLiteral("D");
    EXPECT_EQ(customerProblems(empty),
              (QList<P>{P::customerName, P::customerCountry, P::customerVatOrTaxCode, P::customerAddress}));

    CompanyBillingProfile french;
    french.companyCode = QStringLiteral("ACME");
    french.legalName = QStringLiteral("Nuisibles SARL");
    french.country = QStringLiteral("FR");
    french.vatNumber = QStringLiteral("FR12345678901");
    french.address = QStringLiteral("1 rue de la Paix");
    french.city = QStringLiteral("Paris");
    EXPECT_EQ(customerProblems(french), QList<P>{});

    // The copy keeps the legal name, address and city, so the lines below need to supply just what
    // an Italian customer has on top of a French one.
    CompanyBillingProfile italian = french;
    italian.country = QStringLiteral("IT");
    // Lower case and blanks are accepted in the VAT number, which reads as 00743110157, and lower
    // case in the province too.
    italian.vatNumber = QStringLiteral("it 0074 3110 157");
    italian.postalCode = QStringLiteral("10121");
    italian.province = QStringLiteral("to");
    // No recipient code is set, so the PEC alone has to serve as the recipient.
    italian.pec = QStringLiteral("fatture@pec.example.it");
    EXPECT_EQ(customerProblems(italian), QList<P>{});
}

TEST(InvoiceValidationTest, ProblemTextsInEveryLanguage)
{
    const std::unique_ptr<AppLocalizations> italian = localizationsFor(QStringLiteral("it"));
    EXPECT_EQ(invoiceProblemText(*italian, P::issuerName), "Fornitore: manca la ragione sociale.");
    EXPECT_EQ(invoiceProblemText(*italian, P::customerVatOrTaxCode),
              "Cliente: partita IVA o codice fiscale mancanti o non validi.");
    EXPECT_EQ(invoiceProblemText(*italian, P::customerAddress), "Cliente: indirizzo o comune mancanti.");
    EXPECT_EQ(invoiceProblemText(*italian, P::linePrice),
              "Ogni riga deve avere quantità e prezzo maggiori di zero.");
    for (const char *language : {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"}) {
        const std::unique_ptr<AppLocalizations> texts = localizationsFor(QLatin1String(language));
        // The set starts empty for each language: two problems may not share a text within one
        // language, while equal texts in different languages are no fault.
        QSet<QString> seen;
        for (const P problem : enumValues<P>()) {
            // Together the two checks below catch a text left empty and a text copied from another
            // problem; the exact wording is compared above, for four Italian texts.
            const QString text = invoiceProblemText(*texts, problem);
            EXPECT_FALSE(text.isEmpty()) << language << " " << toName(problem).toStdString();
            EXPECT_FALSE(seen.contains(text)) << language << " " << toName(problem).toStdString();
            seen.insert(text);
        }
    }
}
