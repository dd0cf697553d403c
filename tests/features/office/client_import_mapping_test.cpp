// Header matching and drafts of the client import: the phrase table's
// priorities and whole-word matching, coordinates in one cell, the values a
// row gives under a mapping, and duplicates against known names and within
// the file.
#include "features/office/domain/entities/client_import_mapping.h"

#include <gtest/gtest.h>

namespace {

using F = ClientImportField;

// Builds one row of a file from UTF-8 literals for the two tests that make drafts. A nullopt
// stands for a cell without a value, which is kept apart from an empty or blank text. The other
// tests pass headers and cell texts straight to the functions under test, so nothing here needs a
// fixture.
ClientImportRow row(std::initializer_list<std::optional<const char *>> cells)
{
    ClientImportRow result;
    for (const auto &cell : cells) {
        // Both branches have to meet in optional<QString>. Turning a missing cell into an empty
        // string here would hide the difference from the code under test.
        result.append(cell ? std::optional(QString::fromUtf8(*cell)) : std::nullopt);
    }
    return result;
}

TEST(ClientImportMappingTest, GuessesAFieldForEachHeader)
{
    // Several headers hold words of two fields, and the narrower field has to win: "Telefono
    // referente" is the contact's phone, not the client's, and a header with both latitude and
    // longitude is a coordinate pair. "Viale" shows that "Via" is not matched as a mere beginning
    // of a word.
    const struct {
        const char *header;
        ClientImportField field;
    } cases[] = {
        {"Ragione Sociale", F::name},
        {"Indirizzo", F::address},
        {"Citt\xC3\xA0", F::city},
        {"Prov.", F::province},
        {"Tel.", F::phone},
        {"Note", F::notes},
        {"", F::ignore},
        {" #/*- ", F::ignore},
        // Cliente (pair 29) comes before indirizzo (pair 36).
        {"Indirizzo cliente", F::name},
        {"Telefono referente", F::contactPhone},
        {"Nome referente", F::contactName},
        {"Telefono cellulare", F::phone},
        {"Latitudine", F::latitude},
        {"Latitudine/Longitudine", F::coordinates},
        {"LAT, LNG", F::coordinates},
        {"Provincia (sigla)", F::province},
        {"Email", F::ignore},
        {"Partita IVA", F::ignore},
        {"Via", F::address},
        {"Viale", F::ignore},
        {"Localit\xC3\xA0", F::city},
        {"  CONTACT   Mobile ", F::contactPhone},
        {"Company name", F::name},
        {"Remarks", F::notes},
        {"Longitude", F::longitude},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(guessFieldForHeader(QString::fromUtf8(c.header)), c.field) << c.header;
    }
    // Accents fall away, slash and brackets act as blanks, runs of blanks shrink to one and the
    // ends are trimmed, so "Città / Località" becomes "citta localita" and "ÑÇ" becomes "nc".
    EXPECT_EQ(normalizeHeader(QStringLiteral("  Città / Località (è) ÑÇ ")),
              QStringLiteral("citta localita e nc"));
    // The keys are column indexes from 0. A null header still gets an entry, and a repeated header
    // is mapped again instead of being dropped.
    EXPECT_EQ(guessMapping({QStringLiteral("Nome"), QString(), QStringLiteral("Nome")}),
              ClientImportMapping({{0, F::name}, {1, F::ignore}, {2, F::name}}));
}

TEST(ClientImportMappingTest, ReadsCoordinatesStrictly)
{
    using Pair = std::pair<std::optional<double>, std::optional<double>>;
    // An empty pair means that neither value was read. With a semicolon as separator the comma can
    // be a decimal sign, but "45,4642, 9,1900" uses it for both and gives nothing. Blank parts
    // between semicolons are skipped, so " ; 45.1 ;; 9 " still yields two numbers. Each half is
    // judged by itself, and the limits of 90 and 180 are included.
    const struct {
        const char *text;
        Pair coordinates;
    } cases[] = {
        {"45.4642, 9.1900", {45.4642, 9.19}},
        {"45,4642; 9,1900", {45.4642, 9.19}},
        {"45,4642, 9,1900", {}},
        {" ; 45.1 ;; 9 ", {45.1, 9.0}},
        {"45.4642", {}},
        {"", {}},
        {"1;2;3", {}},
        {"abc, 9.19", {std::nullopt, 9.19}},
        {"1e2, 9", {std::nullopt, 9.0}},
        {"inf; nan", {}},
        {"91; 181", {}},
        {"-90; -180", {-90.0, -180.0}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(parseCoordinatesCell(QString::fromUtf8(c.text)), c.coordinates) << c.text;
    }
}

TEST(ClientImportMappingTest, BuildsADraftFromTheMappedCells)
{
    // Two columns may feed one field. The latitude goes from 45.5 to none at "nord" and then to
    // 41.9 from column 7. The row's tenth cell has no entry here and must not disturb the draft.
    const ClientImportMapping mapping{{0, F::name},   {1, F::latitude},    {2, F::latitude},
                                      {3, F::notes},  {4, F::notes},       {5, F::city},
                                      {6, F::ignore}, {7, F::coordinates}, {8, F::contactPhone}};
    const ImportedClientDraft draft =
        buildDraft({}, mapping,
                   row({"  Bar Centrale ", "45,5", "nord", "Cortile", std::nullopt, "   ", "x", "41.9;12.5",
                        "333", "oltre l'intestazione"}),
                   7);
    EXPECT_EQ(draft.rowNumber, 7);
    EXPECT_EQ(draft.name, QStringLiteral("Bar Centrale"));
    // The coordinates cell comes later and sets both.
    EXPECT_EQ(draft.latitude, 41.9);
    EXPECT_EQ(draft.longitude, 12.5);
    // The second notes column has no value, so it adds neither text nor a line break.
    EXPECT_EQ(draft.notes, QStringLiteral("Cortile"));
    // A cell of blanks counts as no value, not as an empty city.
    EXPECT_EQ(draft.city, std::nullopt);
    EXPECT_EQ(draft.contactPhone, QStringLiteral("333"));
    EXPECT_TRUE(draft.selected);

    // A latitude that is not a number clears an earlier one; two notes
    // columns give two lines; a short row lacks the missing columns.
    const ImportedClientDraft second =
        buildDraft({}, {{0, F::latitude}, {1, F::latitude}, {2, F::notes}, {3, F::notes}, {4, F::name}},
                   row({"45.1", "n/d", "prima", "seconda"}), 2);
    EXPECT_EQ(second.latitude, std::nullopt);
    EXPECT_EQ(second.notes, QStringLiteral("prima\nseconda"));
    // The name is mapped to column 4, but the row ends at column 3. The draft is still built, only
    // left unselected.
    EXPECT_TRUE(second.missingName);
    EXPECT_FALSE(second.duplicate);
    EXPECT_FALSE(second.selected);
}

TEST(ClientImportMappingTest, MarksDuplicatesAgainstKnownNamesAndEarlierRows)
{
    const ClientImportMapping mapping{{0, F::name}, {1, F::address}};
    // The known name differs from "BAR Centrale" only in case and still counts as the same. "Alfa"
    // is new and stays selected, while the later "alfa" is a duplicate of it.
    const QList<ImportedClientDraft> drafts = buildDrafts(
        {QStringLiteral("bar centrale")}, mapping,
        {row({"BAR Centrale"}), row({"Alfa", "Via Roma"}), row({"alfa"}), row({" ", "Via Po"}), row({})});
    // The row at index i gets number i + 2. The last two rows both lack a name, yet neither is a
    // duplicate of the other.
    const struct {
        int rowNumber;
        bool missingName;
        bool duplicate;
        bool selected;
    } expected[] = {{2, false, true, false},
                    {3, false, false, true},
                    {4, false, true, false},
                    {5, true, false, false},
                    {6, true, false, false}};
    // The loop indexes the expected array by the drafts' size, so a longer list has to stop the
    // test here.
    ASSERT_EQ(drafts.size(), std::size(expected));
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drafts[i].rowNumber, expected[i].rowNumber);
        EXPECT_EQ(drafts[i].missingName, expected[i].missingName);
        EXPECT_EQ(drafts[i].duplicate, expected[i].duplicate);
        EXPECT_EQ(drafts[i].selected, expected[i].selected);
    }
    EXPECT_EQ(drafts[3].address, QStringLiteral("Via Po"));
}

} // namespace
