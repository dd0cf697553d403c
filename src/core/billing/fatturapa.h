// The Italian electronic invoice, FatturaPA 1.2 in the transmission format
// FPR12: the money of an invoice, the transmission file's name, the checks
// that the exchange system would otherwise reject an invoice for, and the
// XML file itself. Every invoice is written for an issuer in the flat-rate
// tax scheme: no VAT, nature N2.2 on every line, and the virtual stamp duty
// of 2.00 above a taxable amount of 77.47.
#pragma once

#include "core/billing/invoice_draft.h"
#include "core/billing/invoice_problem.h"

#include <QList>
#include <QString>

class FatturaPa {
public:
    // A value in ten-thousandths (a quantity in hundredths times a price in
    // cents) rounded to cents, halves away from zero: 0.5 × 2.01 is 1.01.
    static Cents round2(qint64 tenThousandths);
    // The taxable amount (the lines' totals summed in list order), the stamp
    // duty (2.00 above 77.47) and whether the customer is charged with it.
    static InvoiceTotals totals(const InvoiceDraft &invoice);
    // n in base 36, upper case, left-padded with "0" to at least 5
    // characters (36 gives "00010").
    static QString progressiveCode(qint64 n);
    // Country, VAT digits, "_", progressive code, ".xml":
    // "IT01234567897_00001.xml".
    static QString fileName(const BillingParty &issuer, qint64 progressive);
    // The problems of the invoice, each once, in the order of the checks. An
    // invoice without problems gives a file that the schema accepts.
    static QList<InvoiceProblem> validate(const InvoiceDraft &invoice);
    // The whole document, pretty-printed with two blanks per level. The
    // invoice must pass validate.
    static QString buildXml(const InvoiceDraft &invoice);
};
