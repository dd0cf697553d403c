// The values of the invoice file's elements that depend on typed text, in
// the form the file holds them: the writer prints these and the checks judge
// these, so nothing the checks pass is refused by the schema.
#pragma once

#include "core/billing/invoice_draft.h"

#include <QString>

#include <optional>

namespace FatturaPaFields {

inline constexpr qsizetype kNameLength = 80;
inline constexpr qsizetype kPlaceLength = 60;
inline constexpr qsizetype kDescriptionLength = 1000;
inline constexpr qsizetype kUnitLength = 10;
inline constexpr qsizetype kNumberLength = 20;

// Trimmed and upper-cased.
QString country(const BillingParty &party);
QString name(const BillingParty &party);
QString address(const BillingParty &party);
QString city(const BillingParty &party);
QString description(const InvoiceLine &line);
// The unit's cleaned text in ASCII, cut to 10 (the file's unit takes no
// Latin-1 letters); empty when nothing is left.
QString unit(const InvoiceLine &line);
// The customer's seven-character recipient code, trimmed and upper-cased;
// none when the code is not seven ASCII letters and digits.
std::optional<QString> recipientCode(const InvoiceDraft &invoice);

// Two letters A-Z.
bool isCountryCode(const QString &text);

} // namespace FatturaPaFields
