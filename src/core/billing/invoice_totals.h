// The money of a whole invoice (FatturaPa::totals): the taxable amount, the
// virtual stamp duty and whether the customer is charged with it.
#pragma once

#include "core/billing/billing_amount.h"

struct InvoiceTotals {
    Cents taxable = 0;
    // The duty amount, also when the issuer bears it.
    Cents stampDuty = 0;
    // Whether the duty is charged to the customer on the invoice.
    bool stampCharged = false;

    Cents total() const { return taxable + (stampCharged ? stampDuty : 0); }
};
