// The number fields of the settings cards: one reading of typed text for
// every field, and the texts a stored value is shown with.
#pragma once

#include <QString>

#include <optional>

namespace settings_numbers {

// The typed text as a decimal number: every comma read as a point, blanks
// around it ignored. Only a plain finite decimal reads ("12,5", "-3", ".5");
// "inf", "nan", an exponent that overflows ("1e999") and anything else give
// none, so a field can never carry an infinite or undefined value.
std::optional<double> parseDecimal(const QString &text);

// A coordinate as the shortest text that reads back as the same number,
// keeping one decimal when it is whole: 45 gives "45.0", 45.4642 "45.4642".
QString coordinateText(double degrees);

// A radius with no decimals when whole, else with one: 150 gives "150",
// 150.25 "150.3".
QString radiusText(double metres);

// A percentage with no decimals when whole, else with two: 30 gives "30",
// 12.5 "12.50".
QString percentText(double percent);

} // namespace settings_numbers
