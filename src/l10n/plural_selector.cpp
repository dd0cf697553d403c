// The ICU side of plural selection.
#include "l10n/plural_selector.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

struct PluralSelector::Rules {
    std::unique_ptr<icu::PluralRules> rules;
};

PluralSelector::PluralSelector(const char *language)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(language), status));
    if (U_SUCCESS(status) && rules) {
        m_rules.reset(new Rules{std::move(rules)});
    }
}

PluralSelector::~PluralSelector() = default;

PluralForm PluralSelector::formFor(qint64 n) const
{
    if (n == 1) {
        return PluralForm::One;
    }
    if (!m_rules) {
        return PluralForm::Other;
    }
    // ICU reads the count as a double: exact for every count below 2^53.
    const icu::UnicodeString category = m_rules->rules->select(static_cast<double>(n));
    if (category == icu::UnicodeString(u"few")) {
        return PluralForm::Few;
    }
    if (category == icu::UnicodeString(u"many")) {
        return PluralForm::Many;
    }
    return PluralForm::Other; // "other", and "one" for a count other than 1
}
