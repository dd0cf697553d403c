// The numbers of the article and warehouse views: decimal texts as the
// forms read them, quantities as the views write them, and stored numbers
// as a form's field shows them.
#pragma once

#include <QString>

#include <optional>

// The text with every "," replaced by "." and the white space at both ends
// removed, read as a decimal number (an optional sign, digits with an
// optional decimal point, an optional exponent); none when it does not read
// or gives no finite number ("NaN", "Infinity", 1e999).
std::optional<double> parseFiniteDecimal(const QString &text);

// A quantity without decimals when whole, else with one decimal (rounded),
// with the decimal separator of the language of `localeName` and no
// grouping: "3", "2.5" in English, "2,5" in German, "1250,5" in Italian.
QString quantityText(double quantity, const QString &localeName);

// A stored number as a form's field shows it: its shortest decimal text,
// with ".0" after a whole number ("30.0", "2.5").
QString numberFieldText(double value);
