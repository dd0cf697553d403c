// Coordinates typed by a person or read from a file a person picked: the
// strict reading that the client form and the client import share. A value
// is accepted only as a plain finite decimal number within its range, so
// exponents, "inf", "nan" and out-of-range values never reach a client row.
#pragma once

#include <QString>

#include <optional>

// A coordinate: a finite decimal number with a comma or a point as the
// decimal separator (blanks around it and one leading sign allowed, no
// exponent) whose magnitude is at most `limit`; none for anything else.
std::optional<double> parseCoordinate(const QString &text, double limit);
inline std::optional<double> parseLatitude(const QString &text)
{
    return parseCoordinate(text, 90.0);
}
inline std::optional<double> parseLongitude(const QString &text)
{
    return parseCoordinate(text, 180.0);
}
