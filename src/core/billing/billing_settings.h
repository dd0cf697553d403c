// The issuer: the operator's own invoicing data, the one row (id 1) of the
// backend table billing_settings, with the numbering of the invoice series.
// next_progressive, the transmission progressive, is the backend's alone:
// it is read here and never written.
#pragma once

#include "core/billing/billing_identity.h"

#include <QJsonObject>
#include <QString>

#include <optional>

struct BillingSettings : BillingIdentity {
    std::optional<QString> iban;
    int paymentDays = 30;
    bool chargeStampDuty = true;
    int nextNumber = 1;
    std::optional<int> numberYear;
    QString numberFormat = QStringLiteral("{n}");
    qint64 nextProgressive = 1;

    // A billing_settings row; the empty object gives every default. Throws
    // BillingRowError for a value that does not fit.
    static BillingSettings fromJson(const QJsonObject &row);
    // The row to store, without next_progressive, stamped updated_at now
    // (UTC).
    QJsonObject toJson() const;

    // The number proposed for the next invoice dated in year: the series
    // restarts at 1 in a year other than numberYear.
    QString formattedNumberFor(int year) const;
    // The sequence number of an issued number under numberFormat.
    std::optional<int> sequenceOf(const QString &invoiceNumber, int year) const;
};
