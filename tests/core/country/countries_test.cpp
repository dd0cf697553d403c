// The country table: its codes, the rows that show how names are chosen,
// the lookup by code and the picker's search and order.
#include "core/country/countries.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks the country data from three sides: the full table from all(), single lookups through
// byCode() and filtered lists from search(). The table test pins the row count and order, and a
// blank search later has to return as many rows, 249. codesOf() reduces a result to its codes, so
// that the search tests can compare membership or order without spelling out whole rows.
TEST(CountriesTest, HoldsEveryAssignedCodeOnceInCodeOrder)
{
    const QList<Country> &rows = Countries::all();
    ASSERT_EQ(rows.size(), 249);
    const QRegularExpression twoUpper(QStringLiteral("^[A-Z]{2}$"));
    QSet<QString> codes;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Country &row = rows[i];
        EXPECT_TRUE(twoUpper.match(row.code).hasMatch()) << row.code.toStdString();
        EXPECT_FALSE(row.italianName.trimmed().isEmpty()) << row.code.toStdString();
        EXPECT_FALSE(row.englishName.trimmed().isEmpty()) << row.code.toStdString();
        EXPECT_TRUE(row.italianName == row.italianName.trimmed()) << row.code.toStdString();
        codes.insert(row.code);
        // The strict comparison rules out both a row out of place and a repeated code; the first
        // row has no predecessor to compare with.
        if (i > 0) {
            EXPECT_LT(rows[i - 1].code, row.code);
        }
    }
    EXPECT_EQ(codes.size(), 249);
}

TEST(CountriesTest, NamesOfTheRowsThatShowHowTheyAreChosen)
{
    struct Case {
        const char *code;
        const char *italian;
        const char *english;
    };
    const Case cases[] = {
        {"AD", "Andorra", "Andorra"},
        {"AE", "Emirati Arabi Uniti", "United Arab Emirates"},
        {"AQ", "Antartide", "Antarctica"},
        {"AX", "Isole Åland", "Åland Islands"},
        {"BE", "Belgio", "Belgium"},
        {"BL", "Saint-Barthélemy", "Saint Barthélemy"},
        {"BN", "Brunei", "Brunei Darussalam"},
        {"BQ", "Caraibi Olandesi", "Bonaire, Sint Eustatius and Saba"},
        {"BV", "Isola Bouvet", "Bouvet Island"},
        {"BY", "Bielorussia", "Belarus"},
    };
    for (const Case &c : cases) {
        const std::optional<Country> country = Countries::byCode(QString::fromUtf8(c.code));
        ASSERT_TRUE(country) << c.code;
        EXPECT_EQ(country->italianName, QString::fromUtf8(c.italian)) << c.code;
        EXPECT_EQ(country->englishName, QString::fromUtf8(c.english)) << c.code;
        // The language is read without regard to case or region, so "IT-ch" still selects the
        // Italian name; a language other than Italian, here "de", falls back to the English one.
        EXPECT_EQ(country->name(QStringLiteral("IT-ch")), QString::fromUtf8(c.italian)) << c.code;
        EXPECT_EQ(country->name(QStringLiteral("de")), QString::fromUtf8(c.english)) << c.code;
    }
}

TEST(CountriesTest, ByCodeTrimsAndUpperCasesAndKnowsOnlyAssignedCodes)
{
    struct Case {
        // A missing code and a null QString are separate inputs, and both must end in no country.
        std::optional<QString> code;
        std::optional<QString> found;
    };
    const Case cases[] = {
        {QStringLiteral(" it "), QStringLiteral("IT")},
        {QStringLiteral("De"), QStringLiteral("DE")},
        {QStringLiteral("XK"), std::nullopt},
        {QStringLiteral("EU"), std::nullopt},
        {QStringLiteral("ITA"), std::nullopt},
        {QStringLiteral("  "), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<Country> country = Countries::byCode(c.code);
        const std::string label = c.code.value_or(QStringLiteral("<none>")).toStdString();
        // Stops at a mismatch, so *c.found below is read only when it holds a value.
        ASSERT_EQ(country.has_value(), c.found.has_value()) << label;
        if (country) {
            EXPECT_EQ(country->code, *c.found) << label;
        }
    }
    const Country italy = *Countries::byCode(QStringLiteral("IT"));
    EXPECT_EQ(italy.toString(), QStringLiteral("Country(IT)"));
    // Equality looks at the code alone, as empty names do not make the two differ; the hash below
    // has to follow the same rule, or equal countries could land apart in a QSet.
    EXPECT_EQ(italy, (Country{QStringLiteral("IT"), QString(), QString()}));
    EXPECT_EQ(qHash(italy), qHash(QStringLiteral("IT")));
}

QStringList codesOf(const QList<Country> &countries)
{
    QStringList codes;
    for (const Country &country : countries) {
        codes.append(country.code);
    }
    return codes;
}

TEST(CountriesTest, SearchMatchesEitherNameOrTheExactCode)
{
    const QList<Country> matches = Countries::search(QStringLiteral(" It "), QStringLiteral("it"));
    const QStringList codes = codesOf(matches);
    // Italia and Lituania by their Italian names, Haiti by both, and names
    // that hold "it" only in English (United Kingdom, Vatican City).
    for (const char *code : {"IT", "HT", "LT", "GB", "VA"}) {
        EXPECT_TRUE(codes.contains(QString::fromLatin1(code))) << code;
    }
    // Every match holds the text somewhere; no row is missing.
    for (const Country &country : Countries::all()) {
        // Works out the search rule anew for each row: the text may sit anywhere in a name, but a
        // code counts only when it equals the whole text. Comparing both ways catches extra
        // matches as well as lost ones.
        const bool holds = country.italianName.toLower().contains(QLatin1String("it")) ||
                           country.englishName.toLower().contains(QLatin1String("it")) ||
                           country.code == QLatin1String("IT");
        EXPECT_EQ(codes.contains(country.code), holds) << country.code.toStdString();
    }
    // Switzerland by its code alone (Svizzera, Switzerland).
    EXPECT_TRUE(codesOf(Countries::search(QStringLiteral("ch"), QStringLiteral("en")))
                    .contains(QStringLiteral("CH")));
    EXPECT_TRUE(Countries::search(QStringLiteral("zzz"), QStringLiteral("en")).isEmpty());
    EXPECT_EQ(Countries::search(QStringLiteral("   "), QStringLiteral("en")).size(), 249);
}

TEST(CountriesTest, SearchSortsByCodeUnitsOfTheNameInTheLanguage)
{
    const QList<Country> english = Countries::search(QString(), QStringLiteral("en"));
    const auto aland = std::find_if(english.cbegin(), english.cend(),
                                    [](const Country &c) { return c.code == QLatin1String("AX"); });
    ASSERT_NE(aland, english.cend());
    // Å is U+00C5 and Z is U+005A, so by code units Åland comes after the names with a plain
    // initial, and only names with other non-ASCII initials may follow. A locale-aware sort would
    // put it among the A's.
    for (auto it = aland + 1; it != english.cend(); ++it) {
        EXPECT_GT(it->englishName.front().unicode(), 0x7F) << it->code.toStdString();
    }
    for (auto it = english.cbegin(); it != aland; ++it) {
        const QChar first = it->englishName.front();
        EXPECT_TRUE(first >= QLatin1Char('A') && first <= QLatin1Char('Z')) << it->code.toStdString();
    }
    // By Italian name the order is Algeria, Germania, Niger, Nigeria. Code order would put DE
    // before DZ.
    const QList<Country> italian = Countries::search(QStringLiteral("ger"), QStringLiteral("it"));
    EXPECT_EQ(codesOf(italian), (QStringList{QStringLiteral("DZ"), QStringLiteral("DE"), QStringLiteral("NE"),
                                             QStringLiteral("NG")}));
}

} // namespace
