// What keeps an invoice from being accepted by the exchange system, one
// value per rule of FatturaPa::validate, with its text; customerProblems
// applies the customer's rules to a company's billing profile, so that every
// screen judges a profile as the invoice check does.
#pragma once

#include "core/billing/company_billing_profile.h"
#include "core/database/sql/enum_traits.h"

#include <QList>
#include <QString>

#include <array>
#include <string_view>

class AppLocalizations;

enum class InvoiceProblem {
    issuerName,
    issuerVat,
    issuerTaxCode,
    issuerAddress,
    issuerIban,
    customerName,
    customerCountry,
    customerVatOrTaxCode,
    customerAddress,
    customerPostalCode,
    customerProvince,
    customerRecipient,
    number,
    noLines,
    lineDescription,
    linePrice
};
template <> struct EnumTraits<InvoiceProblem> {
    static constexpr std::string_view typeName = "InvoiceProblem";
    static constexpr std::array<std::string_view, 16> names{"issuerName",       "issuerVat",
                                                            "issuerTaxCode",    "issuerAddress",
                                                            "issuerIban",       "customerName",
                                                            "customerCountry",  "customerVatOrTaxCode",
                                                            "customerAddress",  "customerPostalCode",
                                                            "customerProvince", "customerRecipient",
                                                            "number",           "noLines",
                                                            "lineDescription",  "linePrice"};
};

// The customer problems of a profile, in the order of FatturaPa::validate.
QList<InvoiceProblem> customerProblems(const CompanyBillingProfile &profile);

QString invoiceProblemText(const AppLocalizations &texts, InvoiceProblem problem);

// The users' text of a SubscriptionError code of the billing calls: the
// issuing refusals and "offline" have their own, any other code the text of
// changeErrorText.
QString billingErrorText(const AppLocalizations &texts, const QString &code);
