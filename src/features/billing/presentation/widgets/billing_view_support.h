// What the billing views share: the strict reading of the amount and number
// fields, the issuer checks of a settings record, the Italian line text of a
// billing item, the save dialog of an invoice file, and the text of a
// failure of the billing calls.
#pragma once

#include "core/billing/billing_item.h"
#include "core/billing/billing_settings.h"
#include "core/billing/invoice_line.h"
#include "core/billing/invoice_problem.h"
#include "core/i18n/app_dates.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>

class AppLocalizations;

// A quantity or price field in hundredths: ASCII digits, at most nine before
// and two after one "," or ".", blanks around ignored ("12,5" gives 1250,
// "3." 300, ",5" 50). Any other text (grouping as in "1.234,50", a sign, an
// exponent, "inf", a third decimal) and the empty text give 0, which the
// invoice check names as a missing price.
qint64 readInvoiceAmount(const QString &text);

// A field of digits as a whole number clamped to min .. max: the fallback
// when the trimmed text is not ASCII digits; a run of digits too long to
// read is above max.
int readWholeNumber(const QString &text, int fallback, int min, int max);

// The issuer problems of a settings record, in the order of the invoice
// check: the record as the issuer of an otherwise complete test invoice.
QList<InvoiceProblem> issuerProblems(const BillingSettings &settings);
// Whether a problem is one of the issuer's.
bool isIssuerProblem(InvoiceProblem problem);

// The Italian line of a billing item: the description by kind with the
// period in the numeric dates of `dates` and the add-on modules, the
// item's quantity and price, "mesi" as unit except for a change.
InvoiceLine invoiceLineFor(const BillingItem &item, const AppDates &dates, const AppLocalizations &l10n);

// Offers the XML's UTF-8 bytes in the save dialog under the suggested name;
// true when saved, false when cancelled. Fails with FileSaveError.
QCoro::Task<bool> saveInvoiceFile(QString fileName, QString xml, QString title);

// The text of a failed billing call: billingErrorText of a
// SubscriptionError's code, the offline text of anything else.
QString billingFailureText(const AppLocalizations &texts, std::exception_ptr error);
