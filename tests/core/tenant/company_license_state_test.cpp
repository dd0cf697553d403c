// The readings of a company row's sample-data record ("demo_rows"): the
// state it names and the ids of its rows, and what a text that is no such
// record gives.
#include "core/tenant/company_license_state.h"

#include <gtest/gtest.h>

namespace {

// Puts hand-written record texts into a company row and checks what the two readers make of them.
// They take bad input differently: demoState answers nullopt for whatever names no known state,
// while demoRowIds gives an empty map for a text or a "rows" value it cannot use, skips a table
// whose value is no list, and throws when a list holds something that is no id.
CompanyLicense rowWith(std::optional<QString> demoRows)
{
    CompanyLicense row{};
    row.companyCode = QStringLiteral("ACME");
    row.demoRows = std::move(demoRows);
    return row;
}

TEST(CompanyLicenseStateTest, TheSampleDataStateByItsName)
{
    const struct {
        std::optional<QString> text;
        std::optional<DemoDataState> state;
    } cases[] = {
        {QStringLiteral(R"({"state":"requested"})"), DemoDataState::requested},
        {QStringLiteral(R"({"state":"seeding","rows":null})"), DemoDataState::seeding},
        {QStringLiteral(R"({"state":"seeded","rows":{"clients":[1]}})"), DemoDataState::seeded},
        {QStringLiteral(R"({"state":"Seeded"})"), std::nullopt},
        {QStringLiteral(R"({"state":3})"), std::nullopt},
        {QStringLiteral(R"({"rows":{}})"), std::nullopt},
        {QStringLiteral(R"(["seeded"])"), std::nullopt},
        {QStringLiteral("seeded"), std::nullopt}, // no JSON
        {QStringLiteral("  "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // State names are matched with their case, so "Seeded" names none; a number, a missing state
    // and a list in place of the object give nullopt too.
    for (const auto &c : cases) {
        EXPECT_EQ(CompanyLicenseState::demoState(rowWith(c.text)), c.state)
            << c.text.value_or("(none)").toStdString();
    }
}

TEST(CompanyLicenseStateTest, TheRecordedRowIdsByTable)
{
    const CompanyLicense row = rowWith(QStringLiteral(
        R"({"state":"seeded","rows":{"clients":[11,12,13],"article_catalog_items":[7,"8"],
            "interventions":[9007199254740993], "notes":"none", "empty":[]}})"));
    // An id in quotes counts as a number ("8" gives 8). The id 9007199254740993 is 2^53 + 1, which
    // a double would round to 9007199254740992, so ids must be read as 64-bit integers.
    const QMap<QString, QList<qint64>> ids = CompanyLicenseState::demoRowIds(row);
    EXPECT_EQ(ids.value(QStringLiteral("clients")), (QList<qint64>{11, 12, 13}));
    EXPECT_EQ(ids.value(QStringLiteral("article_catalog_items")), (QList<qint64>{7, 8}));
    EXPECT_EQ(ids.value(QStringLiteral("interventions")), (QList<qint64>{9007199254740993}));
    EXPECT_FALSE(ids.contains(QStringLiteral("notes"))); // no list: skipped
    // An empty list is still a list: its table stays in the map with no ids.
    EXPECT_TRUE(ids.contains(QStringLiteral("empty")));

    EXPECT_TRUE(CompanyLicenseState::demoRowIds(rowWith(QStringLiteral(R"({"state":"seeded","rows":[1,2]})")))
                    .isEmpty());
    EXPECT_TRUE(CompanyLicenseState::demoRowIds(rowWith(QStringLiteral("{not json"))).isEmpty());
}

TEST(CompanyLicenseStateTest, AnElementThatNamesNoRowMakesTheWholeRecordUnreadable)
{
    for (const char *element : {"null", "\"x\"", "1.5", "true", "[3]", "{}", "\"\""}) {
        // The valid 11 stands before each bad element, yet no partial list comes back. "notes" is
        // merely skipped as above, so the throw is owed to the element.
        const QString text = QStringLiteral(R"({"state":"seeded","rows":{"clients":[11,%1],"notes":"none"}})")
                                 .arg(QLatin1String(element));
        EXPECT_THROW(CompanyLicenseState::demoRowIds(rowWith(text)), InvalidDemoRowIdError) << element;
    }
}

} // namespace
