// The nine languages: lookup by code, by locale and by country.
#include "core/i18n/app_language.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

std::string nameOf(const std::optional<AppLanguage> &language)
{
    // "none" stands for a failed lookup, so the tables below can expect it like a language name.
    return language ? language->name().toStdString() : "none";
}

} // namespace

TEST(AppLanguageTest, TableOrderCodesAndNativeNames)
{
    // Code, native name and position are compared in one go, so a reordered table fails as well as
    // a renamed language.
    QStringList rows;
    for (AppLanguage language : AppLanguage::values()) {
        rows << language.code() + QLatin1Char(' ') + language.nativeName();
    }
    EXPECT_EQ(rows, QStringList({"it Italiano", "en English", "es Español", "fr Français", "de Deutsch",
                                 "pt Português", "ro Română", "pl Polski", "nl Nederlands"}));
}

TEST(AppLanguageTest, ByCodeReadsTheLanguagePartOfAnyCode)
{
    // " PT_br " is trimmed, cut at the separator and matched without regard to case, which leaves
    // "pt". The part must match whole: "ita" is not shortened to "it", and "-it" has an empty
    // language part.
    const struct {
        const char *code;
        const char *language;
    } cases[] = {
        {" PT_br ", "portuguese"}, {"it-IT", "italian"}, {"ro-RO", "romanian"}, {"NL", "dutch"},
        {"de_CH_x", "german"},     {"zh", "none"},       {"", "none"},          {"   ", "none"},
        {"-it", "none"},           {"ita", "none"},      {"mo", "none"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(nameOf(AppLanguage::byCode(QString::fromUtf8(c.code))), c.language) << c.code;
    }
}

TEST(AppLanguageTest, ResolveNeverGivesNone)
{
    // Unknown, empty and missing locales fall back to Italian. "mo" gives Romanian here, although
    // byCode finds nothing for it.
    const struct {
        std::optional<QString> locale;
        const char *language;
    } cases[] = {
        {std::nullopt, "italian"}, {"ja-JP", "italian"},    {"de-AT", "german"},
        {"mo", "romanian"},        {"pt_BR", "portuguese"}, {"", "italian"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AppLanguage::resolve(c.locale).name().toStdString(), c.language)
            << c.locale.value_or("(none)").toStdString();
    }
}

TEST(AppLanguageTest, ForCountryGivesTheDocumentLanguage)
{
    // Blank and missing countries give Italian, but a code that is not recognised gives English:
    // "ITA" is not read as Italy. Countries with several languages get a single one, such as
    // German for CH.
    const struct {
        std::optional<QString> country;
        const char *language;
    } cases[] = {
        {"be", "dutch"},           {"CH", "german"},  {"LU", "french"},    {"GB", "english"},
        {std::nullopt, "italian"}, {"  ", "italian"}, {" sm ", "italian"}, {"MD", "romanian"},
        {"BR", "portuguese"},      {"GQ", "spanish"}, {"PL", "polish"},    {"US", "english"},
        {"ITA", "english"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AppLanguage::forCountry(c.country).name().toStdString(), c.language)
            << c.country.value_or("(none)").toStdString();
    }
}
