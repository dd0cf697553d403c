// The customer: a company's billing data, one row per company code of the
// backend table company_billing_profiles, with the recipient of its invoices
// in the Italian exchange system (the seven-character code, or the certified
// e-mail address).
#pragma once

#include "core/billing/billing_identity.h"

#include <QJsonObject>
#include <QString>

#include <optional>

struct CompanyBillingProfile : BillingIdentity {
    QString companyCode;
    std::optional<QString> sdiCode;
    std::optional<QString> pec;

    // A company_billing_profiles row. Throws BillingRowError without a
    // company code or for a value that does not fit.
    static CompanyBillingProfile fromJson(const QJsonObject &row);
    // The row to store, stamped updated_at now (UTC).
    QJsonObject toJson() const;
};
