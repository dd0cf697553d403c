// An invoice ready to be checked (FatturaPa::validate) and written
// (FatturaPa::buildXml): its parties, recipient, number, date, transmission
// progressive and lines, with the payment terms.
#pragma once

#include "core/billing/billing_party.h"
#include "core/billing/invoice_line.h"
#include "core/billing/invoice_totals.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

struct InvoiceDraft {
    BillingParty issuer;
    BillingParty customer;
    std::optional<QString> sdiCode;
    std::optional<QString> pec;
    // As typed.
    QString number;
    QDate date;
    qint64 progressive = 1;
    QList<InvoiceLine> lines;
    std::optional<QString> iban;
    int paymentDays = 30;
    bool chargeStampDuty = true;
};
