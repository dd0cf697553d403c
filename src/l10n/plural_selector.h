// Plural selection of the catalogue: which form of a plural text a count shows
// in one language, by the CLDR cardinal plural rules that ICU carries. The
// generated catalogue keeps one selector per language for the life of the
// process. Not for choosing between texts of different meaning: only the
// forms of one key.
#pragma once

#include <QtGlobal>

#include <memory>

// The forms a plural text may have. Every language has One and Other; Polish
// adds Few and Many, Romanian adds Few.
enum class PluralForm { One, Few, Many, Other };

class PluralSelector {
public:
    // The rules of a language code ("de", ..., "ro"). A language ICU does not
    // know has only the category other.
    explicit PluralSelector(const char *language);
    ~PluralSelector();
    PluralSelector(const PluralSelector &) = delete;
    PluralSelector &operator=(const PluralSelector &) = delete;

    // The form a plural text shows for the count n: One for exactly 1 only (a
    // one form spells the number 1 out); otherwise the CLDR category of n,
    // where the category one (0 in French and Portuguese) shows the other
    // form. Negative counts take the category of their magnitude. A text that
    // lacks the Few or Many form shows its other form for them.
    PluralForm formFor(qint64 n) const;

private:
    struct Rules;
    std::unique_ptr<const Rules> m_rules;
};
