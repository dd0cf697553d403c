// An invoice ready to be checked (FatturaPa::validate) and written
// (FatturaPa::buildXml): its parties, recipient, number, date, transmission
// progressive and lines, with the payment terms.
#pragma once

#include "core/billing/billing_amount.h"
#include "core/billing/billing_party.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

struct InvoiceLine {
    QString description;
    Hundredths quantity = 100;
    Cents unitPrice = 0;
    std::optional<QString> unit;
    std::optional<QDate> periodFrom;
    std::optional<QDate> periodTo;

    // quantity × unitPrice rounded to cents, halves away from zero.
    Cents total() const;
};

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

struct InvoiceTotals {
    Cents taxable = 0;
    // The duty amount, also when the issuer bears it.
    Cents stampDuty = 0;
    // Whether the duty is charged to the customer on the invoice.
    bool stampCharged = false;

    Cents total() const { return taxable + (stampCharged ? stampDuty : 0); }
};
