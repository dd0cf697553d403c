// Plural selection of the catalogue: the CLDR cardinal category of an integer in
// each of the nine catalogue languages, and the form a plural text shows for it.
#pragma once

#include <QString>
#include <QtGlobal>

enum class PluralForm { One, Few, Many, Other };

// The CLDR cardinal category of the integer n in a catalogue language ("de", ...,
// "ro"); negative numbers count by their absolute value. An unknown language has
// the English rule.
PluralForm cldrPluralCategory(const QString &language, qint64 n);

// The form a plural text of that language shows for the count n: One only for
// exactly 1 (a one form spells the number 1 out), otherwise the CLDR category, where
// the category one (0 in French and Portuguese) shows the other form. A language
// whose texts lack a few or many form shows its other form for those categories.
PluralForm pluralFormFor(const QString &language, qint64 n);
