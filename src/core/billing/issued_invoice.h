// The summary of an issued invoice, a row of the backend table invoices
// without its XML text (read on demand).
#pragma once

#include "core/billing/billing_amount.h"

#include <QDate>
#include <QJsonObject>
#include <QString>

struct IssuedInvoice {
    QString id;
    QString number;
    QDate invoiceDate;
    Cents total = 0;
    QString fileName;

    // An invoices row. Throws BillingRowError for a missing id, number, date
    // or file name, a company code that is not text, or a total that does
    // not fit.
    static IssuedInvoice fromJson(const QJsonObject &row);
};
