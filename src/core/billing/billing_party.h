// One party of an invoice, the issuer or the customer, as the invoice file
// names it; built from the issuer settings or a company's billing profile.
#pragma once

#include <QString>

#include <optional>

struct BillingParty {
    // The legal name, or the empty text.
    QString name;
    std::optional<QString> vatNumber;
    std::optional<QString> taxCode;
    std::optional<QString> address;
    std::optional<QString> postalCode;
    std::optional<QString> city;
    std::optional<QString> province;
    QString country = QStringLiteral("IT");

    bool isItalian() const { return country.trimmed().toUpper() == QLatin1String("IT"); }
};
