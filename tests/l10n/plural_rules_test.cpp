// Plural selection: the count matrix on a real plural key in all nine languages,
// and the selector's forms for negative counts and an unknown language.
#include "l10n/generated/app_localizations.h"
#include "l10n/plural_selector.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct ShiftForms {
    const char *one;
    const char *few; // nullptr: the language has no few form
    const char *many;
    const char *other;
};

// officeAttendanceShiftCount, with "#" for the count.
const std::map<QString, ShiftForms> shiftForms{
    {"de", {"1 Schicht", nullptr, nullptr, "# Schichten"}},
    {"en", {"1 shift", nullptr, nullptr, "# shifts"}},
    {"es", {"1 turno", nullptr, nullptr, "# turnos"}},
    {"fr", {"1 service", nullptr, nullptr, "# services"}},
    {"it", {"1 turno", nullptr, nullptr, "# turni"}},
    {"nl", {"1 dienst", nullptr, nullptr, "# diensten"}},
    {"pl", {"1 zmiana", "# zmiany", "# zmian", "# zmiany"}},
    {"pt", {"1 turno", nullptr, nullptr, "# turnos"}},
    {"ro", {"1 tură", "# ture", nullptr, "# de ture"}},
};

QString expectedText(const QString &language, char form, qint64 n)
{
    const ShiftForms &f = shiftForms.at(language);
    const char *text = form == '1' ? f.one : form == 'f' ? f.few : form == 'm' ? f.many : f.other;
    return QString::fromUtf8(text).replace(QLatin1Char('#'), QString::number(n));
}

} // namespace

TEST(PluralRulesTest, CountMatrixOnShiftCount)
{
    // Form shown in Polish and in Romanian; the seven other languages show the one
    // form for 1 and the other form for every other count (0 included in French and
    // Portuguese, whose category one serves only the count 1; the category many of
    // a million shows other where a language has no many form).
    const struct {
        qint64 n;
        char polish;
        char romanian;
    } rows[] = {
        {0, 'm', 'f'},  {1, '1', '1'},   {2, 'f', 'f'},   {5, 'm', 'f'},       {12, 'm', 'f'},
        {22, 'f', 'o'}, {101, 'm', 'f'}, {120, 'm', 'o'}, {1000000, 'm', 'o'},
    };
    for (const auto &row : rows) {
        for (const QString &language : AppLocalizations::supportedLocales()) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(language).arg(row.n).toStdString());
            char form = row.n == 1 ? '1' : 'o';
            if (language == QLatin1String("pl"))
                form = row.polish;
            if (language == QLatin1String("ro"))
                form = row.romanian;
            EXPECT_EQ(lookupAppLocalizations(language)->officeAttendanceShiftCount(row.n),
                      expectedText(language, form, row.n));
        }
    }
}

TEST(PluralRulesTest, SelectorFormsBeyondTheMatrix)
{
    const struct {
        const char *language;
        qint64 n;
        PluralForm form;
    } rows[] = {
        {"pl", -22, PluralForm::Few},      // negative counts go by their magnitude
        {"fr", -1, PluralForm::Other},     // the one form serves exactly 1 only
        {"fr", 0, PluralForm::Other},      // category one, shown with the other form
        {"it", 2000000, PluralForm::Many}, // multiples of a million; no Italian text has it
        {"pl", 1000001, PluralForm::Many}, // ends in 01, but is not 1
        {"ro", 1000019, PluralForm::Few},  // mod 100 in 1..19
        {"xx", 1, PluralForm::One},        // a language ICU does not know
        {"xx", 3, PluralForm::Other},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(row.language)).arg(row.n).toStdString());
        EXPECT_EQ(PluralSelector(row.language).formFor(row.n), row.form);
    }
}

TEST(PluralRulesTest, OneFormOnlyForExactlyOne)
{
    for (const QString &language : AppLocalizations::supportedLocales()) {
        SCOPED_TRACE(language.toStdString());
        const PluralSelector selector(language.toLatin1().constData());
        EXPECT_EQ(selector.formFor(1), PluralForm::One);
        EXPECT_NE(selector.formFor(0), PluralForm::One);
        EXPECT_NE(selector.formFor(-1), PluralForm::One);
    }
    EXPECT_EQ(lookupAppLocalizations(QStringLiteral("it"))->billingPanelItems(1, QStringLiteral("5,00 €")),
              QStringLiteral("1 voce · 5,00 €"));
    // A plural key whose other form carries a further argument.
    EXPECT_EQ(lookupAppLocalizations(QStringLiteral("fr"))->gpsPointsRecorded(0),
              QStringLiteral("0 points enregistrés"));
    EXPECT_EQ(lookupAppLocalizations(QStringLiteral("ro"))->billingPanelItems(22, QStringLiteral("10,00 €")),
              QStringLiteral("22 de poziții · 10,00 €"));
}

TEST(PluralRulesTest, ImportReviewCountsAgreeWithTheCount)
{
    const struct {
        const char *language;
        qint64 n;
        const char *duplicates;
        const char *invalid;
    } rows[] = {
        {"it", 1, "1 possibile duplicato", "1 senza nome (esclusa)"},
        {"it", 2, "2 possibili duplicati", "2 senza nome (escluse)"},
        {"de", 1, "1 mögliches Duplikat", "1 ohne Namen (ausgelassen)"},
        {"en", 1, "1 possible duplicate", "1 with no name (left out)"},
        {"fr", 0, "0 doublons possibles", "0 sans nom (exclues)"},
        {"pl", 1, "Możliwy duplikat: 1", "Bez nazwy (pominięty): 1"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(row.language)).arg(row.n).toStdString());
        const std::unique_ptr<AppLocalizations> texts = lookupAppLocalizations(QLatin1String(row.language));
        EXPECT_EQ(texts->importReviewDuplicates(row.n), QString::fromUtf8(row.duplicates));
        EXPECT_EQ(texts->importReviewInvalid(row.n), QString::fromUtf8(row.invalid));
    }
}
