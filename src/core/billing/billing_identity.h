// The name, tax ids and seat that the issuer settings and a company's
// billing profile both hold, as typed; party() is the same data as one side
// of an invoice.
#pragma once

#include "core/billing/billing_party.h"

#include <QString>

#include <optional>

struct BillingIdentity {
    std::optional<QString> legalName;
    std::optional<QString> vatNumber;
    std::optional<QString> taxCode;
    std::optional<QString> address;
    std::optional<QString> postalCode;
    std::optional<QString> city;
    std::optional<QString> province;
    QString country = QStringLiteral("IT");

    BillingParty party() const
    {
        return {
            legalName.value_or(QString()), vatNumber, taxCode, address, postalCode, city, province, country};
    }
};
