// CLDR integer plural rules of the nine catalogue languages, written out so that
// choosing a form consults no rule table at run time.
#include "l10n/plural_rules.h"

PluralForm cldrPluralCategory(const QString &language, qint64 n)
{
    // Magnitude as unsigned, so that the most negative value is handled too.
    const quint64 i = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    const quint64 mod10 = i % 10;
    const quint64 mod100 = i % 100;
    const bool millions = i != 0 && i % 1000000 == 0;

    if (language == QLatin1String("pl")) {
        if (i == 1)
            return PluralForm::One;
        if (mod10 >= 2 && mod10 <= 4 && !(mod100 >= 12 && mod100 <= 14))
            return PluralForm::Few;
        return PluralForm::Many; // every other integer: 0, 5..9, 11..14, x0, x1, ...
    }
    if (language == QLatin1String("ro")) {
        if (i == 1)
            return PluralForm::One;
        if (i == 0 || (mod100 >= 1 && mod100 <= 19))
            return PluralForm::Few;
        return PluralForm::Other;
    }
    if (language == QLatin1String("fr") || language == QLatin1String("pt")) {
        if (i <= 1)
            return PluralForm::One;
        return millions ? PluralForm::Many : PluralForm::Other;
    }
    if (language == QLatin1String("it") || language == QLatin1String("es")) {
        if (i == 1)
            return PluralForm::One;
        return millions ? PluralForm::Many : PluralForm::Other;
    }
    return i == 1 ? PluralForm::One : PluralForm::Other; // de, en, nl
}

PluralForm pluralFormFor(const QString &language, qint64 n)
{
    if (n == 1)
        return PluralForm::One;
    const PluralForm category = cldrPluralCategory(language, n);
    return category == PluralForm::One ? PluralForm::Other : category;
}
