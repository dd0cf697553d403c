// Exact money of invoices: amounts in integer cents, quantities in
// hundredths, so that sums, the stamp-duty threshold and the printed file
// never meet binary rounding. A JSON number is turned into hundredths once,
// where a row is read; nothing downstream holds a double.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// An amount in cents (2.01 is 201).
using Cents = qint64;
// A quantity in hundredths (0.5 is 50).
using Hundredths = qint64;

// The largest magnitude the invoice file can print with two decimals: eleven
// integer digits.
inline constexpr qint64 kMaxHundredths = 9'999'999'999'999;

// A line or invoice total beyond what the file can print stands at one past
// the limit: the checks refuse it, and no sum of such totals overflows.
inline qint64 clampedToInvoiceRange(qint64 value)
{
    return value > kMaxHundredths    ? kMaxHundredths + 1
           : value < -kMaxHundredths ? -kMaxHundredths - 1
                                     : value;
}

// A JSON number as hundredths: its shortest decimal form rounded to two
// decimals, halves away from zero (1.005 gives 101, -0.125 gives -13). None
// for a value that is not finite or has more than eleven integer digits.
std::optional<qint64> hundredthsFromNumber(double value);

// Hundredths as text with exactly two decimals and a point, no grouping
// (200 gives "2.00", -5 gives "-0.05").
QString hundredthsText(qint64 value);
