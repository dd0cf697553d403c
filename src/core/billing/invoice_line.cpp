/*
 * Works out a line's total in cents and keeps it in the invoice range, even when the product
 * overflows 64 bits.
 */
#include "core/billing/invoice_line.h"

#include "core/billing/fatturapa.h"

#include <limits>

Cents InvoiceLine::total() const
{
    qint64 product = 0;
    if (__builtin_mul_overflow(quantity, unitPrice, &product)) {
        return clampedToInvoiceRange((quantity < 0) != (unitPrice < 0) ? std::numeric_limits<qint64>::min()
                                                                       : std::numeric_limits<qint64>::max());
    }
    // Both factors are in hundredths: 150 × 333 = 49950 stands for 499.5 cents and becomes 500.
    return clampedToInvoiceRange(FatturaPa::round2(product));
}
