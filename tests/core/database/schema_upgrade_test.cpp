// The schema upgrade on files as older releases wrote them, with the seed
// steps recorded rather than run: where the seeds run, repeated work, the
// data-changing steps (category renames, movement companies, duplicate
// merges, client companies), a file of a later release, and failing steps
// with the queue safety net. Whole upgrades through the real opening are in
// app_database_upgrade_test.cpp.
#include "core/database/schema_upgrade.h"

#include "legacy_schema_fixture.h"

#include "core/database/sql/sql_exceptions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace legacy_fixture;

namespace {

// One database file and an upgrade over it, with the printed lines and the
// seed steps it asked for recorded.
class UpgradeFile {
public:
    // The database is a real file in a temporary directory of its own, so tests share no data.
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    UpgradeFile()
    {
        EXPECT_TRUE(m_dir.isValid());
        m_db.open(m_dir.filePath(QStringLiteral("vantoro.sqlite")));
    }

    SqliteConnection &db() { return m_db; }

    // Runs one upgrade from the version the caller names; user_version is not read here, so from
    // must match the tables in the file. Each call builds a new SchemaUpgrade, so a second call
    // acts like the next opening of the same file. Seeds are only noted, so their rows never
    // appear, and log and seeds grow across calls until a test clears them.
    SchemaUpgrade::Outcome upgrade(int from, int to = currentSchemaVersion)
    {
        SchemaUpgrade upgrade(
            m_db, [this](const QString &text) { log.append(text); },
            [this](UpgradeWork seed) { seeds.append(seed); }, registeredTable);
        return upgrade.upgrade(from, to);
    }

    qint64 userVersion()
    {
        return std::get<qint64>(m_db.query(QStringLiteral("PRAGMA user_version")).first()["user_version"]);
    }

    // Looks in sqlite_master, which lists the tables of the file but not temporary ones.
    bool hasTable(const QString &name)
    {
        return !m_db.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                           {SqlValue(name)})
                    .isEmpty();
    }

    bool hasColumn(const QString &table, const QString &column)
    {
        for (const auto &row : m_db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            if (row["name"] == SqlValue(column)) {
                return true;
            }
        }
        return false;
    }

    // Meant for queries of a single column. No row gives an empty SqlValue, the same as a stored
    // null, so a comparison with a real value fails in both cases without reading past the result.
    SqlValue value(const QString &sql, const QList<SqlValue> &args = {})
    {
        const auto rows = m_db.query(sql, args);
        return rows.isEmpty() ? SqlValue() : *rows.first().cbegin();
    }

    QStringList linesContaining(const QString &part) const { return linesWith(log, part); }

    QStringList log;
    QList<UpgradeWork> seeds;

private:
    // Declared before the database on purpose: members are destroyed in reverse order, so the
    // connection closes before the directory with its file is removed.
    QTemporaryDir m_dir;
    SqliteConnection m_db;
};

// Reference database holding the current schema as created from nothing. Upgraded files are
// compared with it, so that an upgrade and a new installation end with the same schema.
class FreshFile {
public:
    FreshFile()
    {
        m_db.open(QStringLiteral(":memory:"));
        createCurrentSchema(m_db);
    }
    SqliteConnection &db() { return m_db; }

private:
    SqliteConnection m_db;
};

// Sets the step hook for one scope. The hook belongs to the class, not to an upgrade object, so
// one left behind would make later tests fail; the destructor clears it even when an ASSERT leaves
// the test early. It clears rather than restores, so these scopes must not be nested.
class StepHookScope {
public:
    explicit StepHookScope(SchemaUpgrade::StepHook hook)
    {
        SchemaUpgrade::setStepHookForTesting(std::move(hook));
    }
    ~StepHookScope() { SchemaUpgrade::setStepHookForTesting({}); }
};

SqlValue text(const char *s)
{
    return SqlValue(QString::fromUtf8(s));
}

} // namespace

class SchemaUpgradeTest : public testing::Test {};

TEST_F(SchemaUpgradeTest, SeedStepsRunAtTheirVersionsInOrder)
{
    using W = UpgradeWork;
    // Starting at 1 runs all nine seeds. Starting at 6 leaves out the first five, which belong to
    // versions up to 6, and starting at 27 runs none. The lists are compared in order, so a seed
    // that moves to another place fails too.
    const struct {
        int from;
        QList<W> seeds;
    } cases[] = {
        {1,
         {W::SeedWarehouseStock, W::SeedArticleCatalog, W::SeedDemoClient, W::SeedDemoLicense,
          W::SeedAdditionalArticleCatalog, W::SeedTechnicianDemoIntervention,
          W::SeedArticleTargetActivityTypes, W::SeedDemoTechnicians, W::SeedSuperAdminSettings}},
        {6,
         {W::SeedTechnicianDemoIntervention, W::SeedArticleTargetActivityTypes, W::SeedDemoTechnicians,
          W::SeedSuperAdminSettings}},
        {27, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        // A new file for each case, because the recorded seeds would otherwise add up.
        UpgradeFile file;
        createSchema(file.db(), c.from);
        file.upgrade(c.from);
        EXPECT_EQ(file.seeds, c.seeds);
    }
}

// The article seeds of versions 5 and 9 look articles up by company_code,
// which only version 11 adds: the tables they write get their later columns
// before they run, and the later step then skips them.
TEST_F(SchemaUpgradeTest, SeedsOfEarlyVersionsFindTheColumnsTheyUse)
{
    UpgradeFile file;
    createSchema(file.db(), 4);
    // Without this precondition the test could pass on a file that had the column from the start.
    ASSERT_FALSE(file.hasColumn(QStringLiteral("article_catalog_items"), QStringLiteral("company_code")));
    QStringList missingWhenSeeded;
    // Built by hand instead of through UpgradeFile::upgrade, since this seed callback has to query
    // the file in the middle of the upgrade, at the moment the real seed would.
    SchemaUpgrade upgrade(
        file.db(), [&](const QString &text) { file.log.append(text); },
        [&](UpgradeWork seed) {
            if (seed == UpgradeWork::SeedAdditionalArticleCatalog) {
                // The query the seed makes: it fails when the column is missing.
                file.db().query(
                    QStringLiteral("SELECT id FROM article_catalog_items WHERE company_code = 'DEMO'"));
                file.db().query(
                    QStringLiteral("SELECT id FROM warehouse_stock_items WHERE company_code = 'DEMO'"));
            }
        },
        registeredTable);
    const auto outcome = upgrade.upgrade(4, 38);
    EXPECT_FALSE(outcome.failed) << file.log.join(QLatin1Char('\n')).toStdString();
    // Exactly one such line shows that the column was added early and that the later step met it
    // and skipped it, instead of failing on a second ADD COLUMN.
    EXPECT_EQ(
        file.linesContaining(QStringLiteral("Colonna \"article_catalog_items.company_code\" già presente"))
            .size(),
        1);
}

TEST_F(SchemaUpgradeTest, RepeatedWorkIsReportedAndSkipped)
{
    // A file marked version 1 that already has every current table and column.
    UpgradeFile file;
    createCurrentSchema(file.db());
    // Only the version mark goes back to 1, so every step runs against tables that are already
    // complete.
    file.db().execute(QStringLiteral("PRAGMA user_version = 1"));
    const auto rows = insertRows(file.db(), 38);

    EXPECT_FALSE(file.upgrade(1).failed);

    // The expected counts come from the step list itself: each table and each column of each step
    // must give exactly one skip line. A step added later is counted without changing this test.
    int creates = 0;
    int adds = 0;
    for (const auto &step : upgradeSteps()) {
        creates += step.creates.size();
        adds += step.adds.size();
    }
    EXPECT_EQ(file.linesContaining(QStringLiteral("CREATE TABLE saltata.")).size(), creates);
    EXPECT_EQ(file.linesContaining(QStringLiteral("ADD COLUMN saltata.")).size(), adds);
    // Only one column comes through a table rebuild rather than ADD COLUMN, so this wording
    // appears once.
    EXPECT_EQ(file.linesContaining(QStringLiteral("alterTable saltata.")),
              QStringList{QStringLiteral("[AppDatabase]   Colonna \"warehouse_movements.company_code\" già "
                                         "presente: alterTable saltata.")});
    // The quotes are part of the search: "clients" with its closing quote does not match
    // "clients.city", which is checked separately below.
    EXPECT_EQ(file.linesContaining(QStringLiteral("\"clients\"")),
              QStringList{
                  QStringLiteral("[AppDatabase]   Tabella \"clients\" già presente: CREATE TABLE saltata.")});
    EXPECT_EQ(file.linesContaining(QStringLiteral("\"clients.city\"")),
              QStringList{QStringLiteral(
                  "[AppDatabase]   Colonna \"clients.city\" già presente: ADD COLUMN saltata.")});
    // Skipping applies to tables and columns only; the seeds are still asked for, all nine of
    // them.
    EXPECT_EQ(file.seeds.size(), 9);
    // The rows were inserted before the upgrade, so this shows that no skipped step emptied or
    // rebuilt a table at their cost.
    EXPECT_EQ(missingOrChangedRows(file.db(), rows), QStringList());
    FreshFile fresh;
    EXPECT_EQ(schemaDifferences(file.db(), fresh.db()), QStringList());
}

TEST_F(SchemaUpgradeTest, Version37CreatesOnlyTheMissingCustomActivityTable)
{
    UpgradeFile file;
    createSchema(file.db(), 37);
    // One of the two tables of step 38 is already there, as if the step had been half done.
    file.db().execute(registeredTable(QStringLiteral("custom_activity_types"))->createTableSql());

    EXPECT_FALSE(file.upgrade(37).failed);

    // The whole log is compared: the skipped table gives a line, and creating the other one prints
    // nothing.
    EXPECT_EQ(file.log,
              QStringList{QStringLiteral(
                  "[AppDatabase]   Tabella \"custom_activity_types\" già presente: CREATE TABLE saltata.")});
    EXPECT_TRUE(file.hasTable(QStringLiteral("intervention_custom_activities")));
    EXPECT_EQ(file.userVersion(), 38);
}

TEST_F(SchemaUpgradeTest, Step16RenamesLegacyCategorySlugsExactly)
{
    // The match is exact. Names already in the new form stay as they are, and so do a different
    // letter case and a trailing space, so categories a user typed are not rewritten.
    const struct {
        const char *before;
        const char *after;
    } cases[] = {
        {"insetticidi", "Insetticidi"},
        {"lampadeUv", "Lampade UV"},
        {"larvicidi", "Larvicidi"},
        {"piastreTrappoleCatturaMultipla", "Piastre Trappole a Cattura Multipla"},
        {"schiumogeni", "Schiumogeni"},
        {"altro", "Altro"},
        {"Altro", "Altro"},
        {"LampadeUv", "LampadeUv"}, // differs only in letter case: not a legacy slug
        {"lampadeUv ", "lampadeUv "},
    };
    UpgradeFile file;
    createSchema(file.db(), 15);
    qint64 id = 1;
    // Each article gets its own code (A1, A2 and so on). With a shared code, step 28 of the same
    // upgrade would merge the rows as duplicates of one company and most ids read below would be
    // gone.
    for (const auto &c : cases) {
        file.db().execute(
            QStringLiteral("INSERT INTO article_catalog_items (id, company_code, code, name, category) "
                           "VALUES (?, 'ACME', ?, 'n', ?)"),
            {SqlValue(id), SqlValue(QStringLiteral("A%1").arg(id)), text(c.before)});
        ++id;
    }
    ASSERT_FALSE(file.upgrade(15).failed);
    id = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(file.value(QStringLiteral("SELECT category FROM article_catalog_items WHERE id = ?"),
                             {SqlValue(id)}),
                  text(c.after));
        ++id;
    }
}

TEST_F(SchemaUpgradeTest, Step21GivesEveryMovementACompany)
{
    UpgradeFile file;
    createSchema(file.db(), 20);
    auto &db = file.db();
    db.execute(QStringLiteral("INSERT INTO interventions (id, company_code, client_name) VALUES "
                              "(1, 'ACME', 'a'), (2, 'BETA', 'b')"));
    // BOTH is stocked by two companies and ONLY-BETA by one, while NOWHERE has no row, which
    // covers the three possible answers of the stock lookup.
    db.execute(QStringLiteral(
        "INSERT INTO warehouse_stock_items (id, company_code, article_code, article_name, unit) "
        "VALUES (1, 'BETA', 'ONLY-BETA', 'x', 'pz'), (2, 'ACME', 'BOTH', 'x', 'pz'), "
        "(3, 'BETA', 'BOTH', 'x', 'pz')"));
    // The company comes first from the intervention, then from the stock if exactly one company
    // holds the article, and is DEMO otherwise. Movement 10 shows the order: BOTH is ambiguous in
    // the stock, but intervention 1 gives ACME. Movement 15 falls through to the stock because
    // intervention 99 does not exist.
    const struct {
        qint64 id;
        std::optional<qint64> interventionId;
        const char *article;
        const char *company;
    } cases[] = {
        {10, 1, "BOTH", "ACME"}, // the company of its intervention
        {11, 2, "BOTH", "BETA"},
        {12, std::nullopt, "ONLY-BETA", "BETA"}, // manual: the one company stocking it
        {13, std::nullopt, "BOTH", "DEMO"},      // manual, two companies stock it
        {14, 99, "NOWHERE", "DEMO"},             // intervention deleted, article stocked by none
        {15, 99, "ONLY-BETA", "BETA"},           // intervention deleted, one company stocks it
    };
    for (const auto &c : cases) {
        db.execute(
            QStringLiteral(
                "INSERT INTO warehouse_movements (id, intervention_id, article_code, quantity, reason) "
                "VALUES (?, ?, ?, -2.5, 'Scarico: prova')"),
            {SqlValue(c.id), c.interventionId ? SqlValue(*c.interventionId) : SqlValue(), text(c.article)});
    }

    ASSERT_FALSE(file.upgrade(20).failed) << file.log.join(QLatin1Char('\n')).toStdString();

    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        // The step rebuilds this table by copying it, so the old columns are checked along with
        // the new one: a negative quantity, an empty intervention and a reference to a deleted
        // intervention must all come through unchanged.
        const auto rows =
            db.query(QStringLiteral("SELECT * FROM warehouse_movements WHERE id = ?"), {SqlValue(c.id)});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first()["company_code"], text(c.company));
        EXPECT_EQ(rows.first()["article_code"], text(c.article));
        EXPECT_EQ(rows.first()["quantity"], SqlValue(-2.5));
        EXPECT_EQ(rows.first()["intervention_id"],
                  c.interventionId ? SqlValue(*c.interventionId) : SqlValue());
    }
}

// A stock of 100,000 rows: each movement without an intervention finds the
// company of its article by key, not by a scan of the stock (which took
// minutes on files of this size).
TEST_F(SchemaUpgradeTest, Step21FindsTheCompanyOfEachManualMovementInALargeStock)
{
    UpgradeFile file;
    createSchema(file.db(), 20);
    auto &db = file.db();
    constexpr int kArticles = 100000;
    constexpr int kMovements = 5000;
    const QStringList companies{QStringLiteral("ACME"), QStringLiteral("BETA"), QStringLiteral("GAMMA")};
    // One transaction around all inserts; otherwise SQLite would commit each of the more than
    // 100,000 rows to disk on its own. It has to be closed before the upgrade starts.
    db.execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < kArticles; ++i) {
        db.execute(QStringLiteral("INSERT INTO warehouse_stock_items (company_code, article_code, article_name, "
                                  "unit) VALUES (?, ?, 'x', 'pz')"),
                   {SqlValue(companies[i % 3]), SqlValue(QStringLiteral("A%1").arg(i))});
    }
    // Every tenth article is stocked by a second company as well.
    for (int i = 0; i < kArticles; i += 10) {
        // (i + 1) % 3 always differs from i % 3, so the second row belongs to another company and
        // is never a duplicate. Article A10 is stocked by BETA (10 % 3 = 1) and GAMMA (11 % 3 =
        // 2).
        db.execute(QStringLiteral("INSERT INTO warehouse_stock_items (company_code, article_code, article_name, "
                                  "unit) VALUES (?, ?, 'x', 'pz')"),
                   {SqlValue(companies[(i + 1) % 3]), SqlValue(QStringLiteral("A%1").arg(i))});
    }
    // Movements get no intervention, which forces the stock lookup. The highest article number is
    // 4999 * 17 = 84983, below the 100,000 stocked, so each one is found.
    for (int i = 0; i < kMovements; ++i) {
        db.execute(QStringLiteral("INSERT INTO warehouse_movements (id, article_code, quantity, reason) "
                                  "VALUES (?, ?, 1, 'Carico')"),
                   {SqlValue(qint64(i + 1)), SqlValue(QStringLiteral("A%1").arg(i * 17))});
    }
    db.execute(QStringLiteral("COMMIT"));

    ASSERT_FALSE(file.upgrade(20).failed) << file.log.join(QLatin1Char('\n')).toStdString();

    // Read in one query into a map, which avoids 5000 single lookups and lets the size show that
    // no movement was lost or doubled.
    QMap<qint64, QString> companyOf;
    for (const SqlRow &row : db.query(QStringLiteral("SELECT id, company_code FROM warehouse_movements"))) {
        companyOf.insert(std::get<qint64>(row["id"]), std::get<QString>(row["company_code"]));
    }
    ASSERT_EQ(companyOf.size(), kMovements);
    for (int i = 0; i < kMovements; ++i) {
        const int article = i * 17;
        // Multiples of ten have two companies and fall back to DEMO; the rest have one. Movement 1
        // uses article 0 and gives DEMO, movement 2 uses article 17 and gives GAMMA, since 17 % 3
        // = 2.
        const QString expected = article % 10 == 0 ? QStringLiteral("DEMO") : companies[article % 3];
        // ASSERT stops at the first wrong movement instead of printing thousands of failures.
        ASSERT_EQ(companyOf.value(i + 1), expected) << "movement " << i + 1;
    }
    // A temporary object would live as long as the connection, so the step has to drop its lookup
    // table itself. Temporary objects are listed in sqlite_temp_master, not in sqlite_master.
    EXPECT_TRUE(db.query(QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE name = 'movement_article_company'"))
                    .isEmpty());
}

TEST_F(SchemaUpgradeTest, Step28MergesDuplicatesBeforeTheUniqueKeys)
{
    UpgradeFile file;
    createSchema(file.db(), 27);
    auto &db = file.db();
    // Ids are inserted out of order, so keeping the lowest id (5) can be told from keeping the
    // first row inserted (9). The same code in another company and a single article must both stay
    // untouched.
    db.execute(
        QStringLiteral("INSERT INTO article_catalog_items (id, company_code, code, name) VALUES "
                       "(9, 'ACME', 'X', 'third'), (5, 'ACME', 'X', 'first'), (7, 'ACME', 'X', 'second'), "
                       "(6, 'BETA', 'X', 'other company'), (8, 'ACME', 'Y', 'single')"));
    // The three ACME rows add up into the lowest id: 2.0 + 3.5 - 0.5 = 5.0 in row 3. A negative
    // quantity counts like any other, and the BETA row stays apart.
    db.execute(QStringLiteral(
        "INSERT INTO warehouse_stock_items (id, company_code, article_code, article_name, unit, "
        "quantity_on_hand) VALUES (8, 'ACME', 'X', 'x', 'pz', 3.5), (3, 'ACME', 'X', 'x', 'pz', "
        "2.0), (4, 'BETA', 'X', 'x', 'pz', 1.0), (11, 'ACME', 'X', 'x', 'pz', -0.5)"));
    // An index that is not part of the schema. Dropping a table in SQLite drops its indexes too,
    // so the rebuild must create this one again.
    db.execute(QStringLiteral("CREATE INDEX stock_by_article ON warehouse_stock_items (article_code)"));

    ASSERT_FALSE(file.upgrade(27).failed) << file.log.join(QLatin1Char('\n')).toStdString();

    // The ordered subquery gives group_concat its rows by id, so the result can be compared as one
    // text.
    EXPECT_EQ(file.value(QStringLiteral(
                  "SELECT group_concat(id) FROM (SELECT id FROM article_catalog_items ORDER BY "
                  "id)")),
              text("5,6,8"));
    EXPECT_EQ(file.value(QStringLiteral("SELECT name FROM article_catalog_items WHERE id = 5")),
              text("first"));
    EXPECT_EQ(
        file.value(QStringLiteral("SELECT group_concat(id || ':' || quantity_on_hand) FROM (SELECT * FROM "
                                  "warehouse_stock_items ORDER BY id)")),
        text("3:5.0,4:1.0"));
    // The search text fits both "duplicati" and "duplicate". Comparing the full list also shows
    // that articles and stock rows without duplicates print nothing.
    EXPECT_EQ(
        file.linesContaining(QStringLiteral("duplicat")),
        (QStringList{
            QStringLiteral("[AppDatabase]   Articoli duplicati \"ACME/X\": tenuta la riga 5, rimosse le "
                           "righe 7, 9."),
            QStringLiteral("[AppDatabase]   Giacenze duplicate \"ACME/X\": righe 8, 11 sommate nella "
                           "riga 3, quantità 5.")}));
    EXPECT_EQ(file.value(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = "
                                        "'stock_by_article'")),
              text("stock_by_article"));
    EXPECT_FALSE(file.hasTable(QStringLiteral("tmp_for_copy_warehouse_stock_items")));
    // Id 20 is free in both tables, so the refusals can only come from the new unique keys on
    // company and article code.
    EXPECT_THROW(
        db.execute(QStringLiteral("INSERT INTO warehouse_stock_items (id, company_code, article_code, "
                                  "article_name, unit) VALUES (20, 'ACME', 'X', 'x', 'pz')")),
        SqliteException);
    EXPECT_THROW(
        db.execute(QStringLiteral("INSERT INTO article_catalog_items (id, company_code, code, name) VALUES "
                                  "(20, 'ACME', 'X', 'again')")),
        SqliteException);
}

TEST_F(SchemaUpgradeTest, AddedCompanyCodesFollowTheClient)
{
    // Each file starts at a version where the table has no company_code yet. The inserts share the
    // same two parameters, the row id and the client id, so one loop serves both tables.
    const struct {
        int from;
        const char *table;
        const char *insert;
    } cases[] = {
        {10, "tickets", "INSERT INTO tickets (id, client_id, title, description) VALUES (?, ?, 't', 'd')"},
        {17, "client_contract_stations",
         "INSERT INTO client_contract_stations (id, client_id, activity_type, station_code, label) "
         "VALUES (?, ?, 'monitoraggio', 'S', 'l')"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        UpgradeFile file;
        createSchema(file.db(), c.from);
        file.db().execute(
            QStringLiteral("INSERT INTO clients (id, company_code, name) VALUES (1, 'ACME', 'c')"));
        file.db().execute(QString::fromLatin1(c.insert), {SqlValue(qint64(10)), SqlValue(qint64(1))});
        // Client 404 does not exist, so the row has no company to take over and must get DEMO
        // instead of a null or a failed upgrade.
        file.db().execute(QString::fromLatin1(c.insert), {SqlValue(qint64(11)), SqlValue(qint64(404))});

        ASSERT_FALSE(file.upgrade(c.from).failed) << file.log.join(QLatin1Char('\n')).toStdString();

        // A table name cannot be a bound parameter, so it goes into the text; it comes from the
        // list above.
        const QString select = QStringLiteral("SELECT company_code FROM %1 WHERE id = ?").arg(c.table);
        EXPECT_EQ(file.value(select, {SqlValue(qint64(10))}), text("ACME"));
        EXPECT_EQ(file.value(select, {SqlValue(qint64(11))}), text("DEMO"));
    }
}

TEST_F(SchemaUpgradeTest, AFileOfALaterReleaseRunsNoStepAndIsMarkedCurrent)
{
    UpgradeFile file;
    createCurrentSchema(file.db());
    file.db().execute(QStringLiteral("PRAGMA user_version = 40"));
    const auto rows = insertRows(file.db(), 38);

    // Starting at 40 with 38 as the target leaves no step to run, yet user_version is lowered to
    // 38. The empty log and the unchanged rows show that the mark is all that changes.
    const auto outcome = file.upgrade(40);

    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.version, 38);
    EXPECT_EQ(file.userVersion(), 38);
    EXPECT_TRUE(file.log.isEmpty());
    EXPECT_TRUE(file.seeds.isEmpty());
    EXPECT_EQ(missingOrChangedRows(file.db(), rows), QStringList());
}

TEST_F(SchemaUpgradeTest, AFailingStepIsRolledBackAndRetriedWithTheQueuesKept)
{
    UpgradeFile file;
    createSchema(file.db(), 15);
    auto rows = insertRows(file.db(), 15);

    {
        // The hook throws at step 21 only. The braces end its life before the second upgrade,
        // which must run without it.
        StepHookScope failAt21([](int version) {
            if (version == 21) {
                throw std::runtime_error("disco pieno");
            }
        });
        const auto outcome = file.upgrade(15);
        EXPECT_TRUE(outcome.failed);
        // Each step is committed on its own, so a failure at 21 leaves the file at 20 with steps
        // 16 to 20 in place, and the next opening starts from there instead of from 15.
        EXPECT_EQ(outcome.failedStep, 21);
        EXPECT_EQ(outcome.version, 20);
    }

    EXPECT_EQ(file.userVersion(), 20);
    // Steps 16 to 20 stay done; nothing of step 21 does.
    EXPECT_TRUE(file.hasTable(QStringLiteral("article_categories")));
    EXPECT_TRUE(file.hasColumn(QStringLiteral("clients"), QStringLiteral("notes")));
    EXPECT_FALSE(
        file.hasColumn(QStringLiteral("article_catalog_items"), QStringLiteral("critical_stock_threshold")));
    EXPECT_FALSE(file.hasColumn(QStringLiteral("warehouse_movements"), QStringLiteral("company_code")));
    // The copy table of the rebuild must go with the rollback, or it would stand in the way when
    // step 21 runs again.
    EXPECT_FALSE(file.hasTable(QStringLiteral("tmp_for_copy_warehouse_movements")));
    // The queues keep their rows; the missing push queue now exists.
    EXPECT_EQ(missingOrChangedRows(file.db(), rows), QStringList());
    // The safety net creates this queue ahead of its own step, so that pushes can be stored while
    // the file waits at version 20.
    EXPECT_TRUE(file.hasTable(QStringLiteral("pending_pushes")));

    // The log holds two entries, each a text of several lines: first the failure with what the
    // safety net did, then the trace. The size is asserted because both are read by index.
    ASSERT_EQ(file.log.size(), 2);
    EXPECT_EQ(
        file.log[0].split(QLatin1Char('\n')),
        (QStringList{
            QStringLiteral("[AppDatabase] ✗ Migrazione incrementale da schema 15 a 38 fallita: disco pieno"),
            QStringLiteral(
                "[AppDatabase]   Applico la rete di sicurezza: il passo 21 è stato annullato per "
                "intero e sarà ripetuto alla prossima apertura (schema fermo a 20); nessuna tabella di "
                "dati toccata, le tabelle di coda (PendingUploads, PendingDeletions, PendingPushes) "
                "conservano le loro righe: pending_pushes creata."),
        }));
    // The error came from the hook and not from a statement, so the trace starts with the step and
    // has no SQL line.
    EXPECT_EQ(file.log[1], QStringLiteral("[AppDatabase] stack trace migrazione\n#0 passo 21\n#1 "
                                          "_runIncrementalMigrations(15)"));

    // A push queued while the file stood at 20 survives the finished upgrade.
    file.db().execute(
        QStringLiteral("INSERT INTO pending_pushes (target_table_name, record_id, payload_json) "
                       "VALUES ('clients', 42, '{}')"));
    file.log.clear();
    // Starts at the version the first attempt reached, as the next opening would.
    const auto retry = file.upgrade(20);
    EXPECT_FALSE(retry.failed) << file.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(file.userVersion(), 38);
    EXPECT_EQ(missingOrChangedRows(file.db(), rows), QStringList());
    EXPECT_EQ(file.value(QStringLiteral("SELECT record_id FROM pending_pushes")), SqlValue(qint64(42)));
    // The step that normally creates the push queue finds it already there and skips it, which is
    // why the queued row survives.
    EXPECT_EQ(file.linesContaining(QStringLiteral("Tabella \"pending_pushes\" già presente")).size(), 1);
    FreshFile fresh;
    EXPECT_EQ(schemaDifferences(file.db(), fresh.db()), QStringList());
}

TEST_F(SchemaUpgradeTest, ASqlFailureNamesItsStatementAndAnUnusableQueueIsRebuiltWithItsRows)
{
    // Version 12: pending_uploads lacks direction. A trigger refuses the
    // rename of step 16, so steps 13 to 15 complete and 16 fails.
    UpgradeFile file;
    createSchema(file.db(), 12);
    const auto rows = insertRows(file.db(), 12);
    // The category must be a legacy slug: step 16 updates only such rows, and without an update
    // the trigger would not fire.
    file.db().execute(QStringLiteral("INSERT INTO article_catalog_items (id, code, name, category) VALUES "
                                     "(1, 'A', 'a', 'altro')"));
    // The text given to RAISE becomes the SQLite error message, which the log is expected to
    // repeat below.
    file.db().execute(QStringLiteral("CREATE TRIGGER no_renames BEFORE UPDATE ON article_catalog_items "
                                     "BEGIN SELECT RAISE(ABORT, 'rinomina bloccata'); END"));
    {
        StepHookScope failAt13([](int version) {
            if (version == 13) {
                throw std::runtime_error("interrotto");
            }
        });
        // First open: step 13 fails, pending_uploads still lacks direction
        // and is rebuilt with its rows by the safety net.
        const auto outcome = file.upgrade(12);
        EXPECT_EQ(outcome.version, 12);
    }
    EXPECT_TRUE(file.hasColumn(QStringLiteral("pending_uploads"), QStringLiteral("direction")));
    // The inserted rows had no direction; after the rebuild both hold "upload".
    EXPECT_EQ(file.value(QStringLiteral("SELECT group_concat(direction) FROM pending_uploads")),
              text("upload,upload"));
    EXPECT_EQ(missingOrChangedRows(file.db(), rows), QStringList());
    EXPECT_EQ(file.linesContaining(QStringLiteral("pending_uploads ricreata con le sue 2 righe")).size(), 1);

    file.log.clear();
    // Starts at 12 again because step 13 was never completed. Its column now exists through the
    // rebuilt queue, so the step skips it, and steps 13 to 15 are kept when 16 fails.
    const auto second = file.upgrade(12);
    EXPECT_EQ(second.failedStep, 16);
    EXPECT_EQ(file.userVersion(), 15);
    EXPECT_EQ(
        file.linesContaining(QStringLiteral("Colonna \"pending_uploads.direction\" già presente")).size(), 1);
    const QStringList trace = file.log.last().split(QLatin1Char('\n'));
    // Asserted first, because the checks below read the lines by index.
    ASSERT_GE(trace.size(), 5);
    EXPECT_EQ(trace[0], QStringLiteral("[AppDatabase] stack trace migrazione"));
    // The trace runs from the inside out: the statement, the rename with the slug it was handling,
    // the step, then the whole run. Only the start of the statement is compared, so the rest of
    // its text may vary.
    EXPECT_TRUE(
        trace[1].startsWith(QStringLiteral("#0 SQL: UPDATE \"article_catalog_items\" SET \"category\"")));
    EXPECT_EQ(trace[2], QStringLiteral("#1 _renameLegacyArticleCategorySlug(altro)"));
    EXPECT_EQ(trace[3], QStringLiteral("#2 passo 16"));
    EXPECT_EQ(trace[4], QStringLiteral("#3 _runIncrementalMigrations(12)"));
    const QStringList failure = file.linesContaining(QStringLiteral("✗"));
    ASSERT_EQ(failure.size(), 1);
    EXPECT_TRUE(failure.first().startsWith(QStringLiteral(
        "[AppDatabase] ✗ Migrazione incrementale da schema 12 a 38 fallita: rinomina bloccata")));
    // Step 16 also creates this table, so its absence shows that the failed rename took the whole
    // step back.
    EXPECT_FALSE(file.hasTable(QStringLiteral("article_categories")));

    file.db().execute(QStringLiteral("DROP TRIGGER no_renames"));
    file.log.clear();
    // With the trigger gone the same step succeeds from version 15, and the rename and the rows
    // inserted at version 12 are checked on the finished file.
    EXPECT_FALSE(file.upgrade(15).failed);
    EXPECT_EQ(file.value(QStringLiteral("SELECT category FROM article_catalog_items WHERE id = 1")),
              text("Altro"));
    EXPECT_EQ(missingOrChangedRows(file.db(), rows), QStringList());
}
