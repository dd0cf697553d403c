// The amounts and sizes the screens print: euros from cents in the
// user-interface locale's currency format, amounts as editable field text,
// and byte counts in decimal units. Not for invoices: the invoice file writes
// its own amounts (core/billing).
#pragma once

#include <QString>
#include <QtGlobal>

class DisplayFormat {
public:
    // The amount (in cents) in the currency format of the locale ("it",
    // "de_AT") with the symbol of "EUR": no decimals when whole, otherwise
    // two (1250 gives "12,50 €" in German, 1200 "12 €").
    static QString euro(const QString &localeName, qint64 cents);
    // An amount held in hundredths as editable text: a point, no grouping,
    // no decimals when whole, otherwise two (500 gives "5", 550 "5.50",
    // -5 "-0.05").
    static QString storedAmount(qint64 hundredths);
    // Below 1000 the count and " B"; up to 999,999 in kB, up to 999,999,999
    // in MB, above in GB, with one decimal in the locale's decimal sign and a
    // trailing zero decimal dropped (1500 gives "1.5 kB" in English, 2000000
    // "2 MB").
    static QString bytes(const QString &localeName, qint64 count);
};
