// One line of an invoice: what is charged, its quantity and unit price at
// the two decimals the file prints, and the period it covers.
#pragma once

#include "core/billing/billing_amount.h"

#include <QDate>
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
