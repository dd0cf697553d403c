/*
 * Computes an invoice's totals and its file name in integers, from the draft's lines and the
 * issuer's data.
 */
#include "core/billing/fatturapa.h"

#include "core/billing/invoice_text.h"

Cents FatturaPa::round2(qint64 tenThousandths)
{
    // Quotient and remainder, so that no value near the limits overflows.
    const qint64 quotient = tenThousandths / 100;
    // The remainder keeps the sign of the value, hence the two tests: 10050 gives 101 and -10050
    // gives -101.
    const qint64 remainder = tenThousandths % 100;
    return quotient + (remainder >= 50 ? 1 : 0) - (remainder <= -50 ? 1 : 0);
}

InvoiceTotals FatturaPa::totals(const InvoiceDraft &invoice)
{
    InvoiceTotals totals;
    for (const InvoiceLine &line : invoice.lines) {
        // Clamping after each addition keeps the running sum within range however many lines there
        // are.
        totals.taxable = clampedToInvoiceRange(totals.taxable + line.total());
    }
    // The threshold itself is free of duty: 7747 cents gives 0, 7748 gives 200.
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

// Only the digits of the VAT number are used, so a country prefix typed into it does not appear
// twice.
QString FatturaPa::fileName(const BillingParty &issuer, qint64 progressive)
{
    return issuer.country.trimmed().toUpper() + InvoiceText::digits(issuer.vatNumber) + QLatin1Char('_') +
           progressiveCode(progressive) + QLatin1String(".xml");
}
