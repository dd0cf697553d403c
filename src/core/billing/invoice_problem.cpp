/*
 * Judges a company's billing profile by the invoice rules and supplies the users' texts for
 * problems and error codes. A profile is put into a makeshift draft, run through
 * FatturaPa::validate, and only the customer's problems are kept, so there is no second set of
 * customer rules to maintain. The texts are found by the problem's position in the enum, which
 * ties the table to the declaration order.
 */
#include "core/billing/invoice_problem.h"

#include "core/billing/fatturapa.h"
#include "core/billing/subscription_error.h"
#include "l10n/generated/app_localizations.h"

namespace {

using A = AppLocalizations;
using TextKey = QString (A::*)() const;

// The text of each problem, in declaration order.
constexpr std::array<TextKey, 16> kProblemTexts{
    &A::invoiceProblemIssuerName,       &A::invoiceProblemIssuerVat,
    &A::invoiceProblemIssuerTaxCode,    &A::invoiceProblemIssuerAddress,
    &A::invoiceProblemIssuerIban,       &A::invoiceProblemCustomerName,
    &A::invoiceProblemCustomerCountry,  &A::invoiceProblemCustomerVat,
    &A::invoiceProblemCustomerAddress,  &A::invoiceProblemCustomerPostalCode,
    &A::invoiceProblemCustomerProvince, &A::invoiceProblemCustomerRecipient,
    &A::invoiceProblemNumber,           &A::invoiceProblemNoLines,
    &A::invoiceProblemLineDescription,  &A::invoiceProblemLinePrice,
};
// Compares the counts only. A new problem also needs its text at the matching position, or the
// texts after it shift to the wrong problems.
static_assert(kProblemTexts.size() == EnumTraits<InvoiceProblem>::names.size());

// The seven values that concern the customer.
bool isCustomerProblem(InvoiceProblem problem)
{
    // Relies on the customer's values standing together in the enum; one declared outside this
    // range would be dropped from customerProblems.
    return problem >= InvoiceProblem::customerName && problem <= InvoiceProblem::customerRecipient;
}

} // namespace

QList<InvoiceProblem> customerProblems(const CompanyBillingProfile &profile)
{
    InvoiceDraft draft;
    // The issuer is a filler without a VAT number and the draft has no lines. The problems this
    // causes, such as issuerVat and noLines, lie outside the customer's range and are filtered out
    // below.
    draft.issuer.name = QStringLiteral("x");
    draft.issuer.country = QStringLiteral("IT");
    draft.customer = profile.party();
    draft.sdiCode = profile.sdiCode;
    draft.pec = profile.pec;
    draft.number = QStringLiteral("1");
    draft.date = QDate(2000, 1, 1);
    draft.progressive = 1;
    draft.paymentDays = 30;
    draft.chargeStampDuty = true;
    QList<InvoiceProblem> problems;
    for (const InvoiceProblem problem : FatturaPa::validate(draft)) {
        if (isCustomerProblem(problem)) {
            problems.append(problem);
        }
    }
    return problems;
}

QString invoiceProblemText(const AppLocalizations &texts, InvoiceProblem problem)
{
    return (texts.*kProblemTexts[static_cast<std::size_t>(problem)])();
}

QString billingErrorText(const AppLocalizations &texts, const QString &code)
{
    if (code == QLatin1String("stale_progressive")) {
        return texts.invoiceErrorStale();
    }
    if (code == QLatin1String("duplicate_number")) {
        return texts.invoiceErrorDuplicateNumber();
    }
    if (code == QLatin1String("offline")) {
        return texts.billingOffline();
    }
    return changeErrorText(texts, code);
}
