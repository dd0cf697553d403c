#include "core/billing/fatturapa.h"

#include "core/billing/invoice_text.h"

#include <algorithm>
#include <limits>

namespace {

// A line or invoice total beyond what the file can print stands at one
// past the limit: the checks refuse it, and no sum of such totals overflows.
constexpr qint64 kOutOfRange = kMaxHundredths + 1;

qint64 clampedToFile(qint64 value)
{
    return std::clamp(value, -kOutOfRange, kOutOfRange);
}

} // namespace

Cents InvoiceLine::total() const
{
    qint64 product = 0;
    if (__builtin_mul_overflow(quantity, unitPrice, &product) ||
        product > std::numeric_limits<qint64>::max() - 50 ||
        product < std::numeric_limits<qint64>::min() + 50) {
        return (quantity < 0) != (unitPrice < 0) ? -kOutOfRange : kOutOfRange;
    }
    return clampedToFile(FatturaPa::round2(product));
}

Cents FatturaPa::round2(qint64 tenThousandths)
{
    return tenThousandths >= 0 ? (tenThousandths + 50) / 100 : -((-tenThousandths + 50) / 100);
}

InvoiceTotals FatturaPa::totals(const InvoiceDraft &invoice)
{
    InvoiceTotals totals;
    for (const InvoiceLine &line : invoice.lines) {
        totals.taxable = clampedToFile(totals.taxable + line.total());
    }
    totals.stampDuty = totals.taxable > 7747 ? 200 : 0;
    totals.stampCharged = invoice.chargeStampDuty && totals.stampDuty > 0;
    return totals;
}

QString FatturaPa::progressiveCode(qint64 n)
{
    const quint64 magnitude = n < 0 ? 0 - static_cast<quint64>(n) : static_cast<quint64>(n);
    const QString code = QString::number(magnitude, 36).toUpper().rightJustified(5, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + code : code;
}

QString FatturaPa::fileName(const BillingParty &issuer, qint64 progressive)
{
    return issuer.country.trimmed().toUpper() + InvoiceText::digits(issuer.vatNumber) + QLatin1Char('_') +
           progressiveCode(progressive) + QLatin1String(".xml");
}
