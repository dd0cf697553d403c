// The SQL text of table and column definitions, and validation before writes.
#include "core/database/sql/sql_exceptions.h"
#include "core/database/sql/validation.h"
#include "core/database/tables/pending_deletions.h"
#include "core/database/tables/pending_pushes.h"
#include "core/database/tables/pending_uploads.h"
#include "core/database/tables/registry.h"

#include <gtest/gtest.h>

namespace {

// Compares the whole statement, so a change in spacing, quoting or the order of clauses fails
// here. An autoincrement key is declared inside its column, with no PRIMARY KEY clause at the end.
// The default of created_at stands in parentheses because SQLite requires them around an
// expression, and the CAST is there because strftime returns text.
TEST(TableInfoTest, CreateTableTextOfTheQueueTables)
{
    EXPECT_EQ(PendingPushesTable::tableInfo().createTableSql().toStdString(),
              "CREATE TABLE IF NOT EXISTS \"pending_pushes\" ("
              "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
              "\"target_table_name\" TEXT NOT NULL, "
              "\"record_id\" INTEGER NOT NULL, "
              "\"payload_json\" TEXT NOT NULL, "
              "\"on_conflict\" TEXT NULL, "
              "\"retry_count\" INTEGER NOT NULL DEFAULT 0, "
              "\"created_at\" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "
              "UNIQUE (\"target_table_name\", \"record_id\"));");
    // This table has no UNIQUE clause, so several rows may carry the same remote_record_id, while
    // pending_pushes holds one row per table and record.
    EXPECT_EQ(PendingDeletionsTable::tableInfo().createTableSql().toStdString(),
              "CREATE TABLE IF NOT EXISTS \"pending_deletions\" ("
              "\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
              "\"company_code\" TEXT NOT NULL, "
              "\"target_table_name\" TEXT NOT NULL, "
              "\"remote_record_id\" INTEGER NOT NULL, "
              "\"retry_count\" INTEGER NOT NULL DEFAULT 0, "
              "\"status\" TEXT NOT NULL DEFAULT 'pending', "
              "\"created_at\" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)));");
    const auto &uploads = PendingUploadsTable::tableInfo();
    // SQLite refuses to add a NOT NULL column without a non-null default, so the default has to be
    // part of the added definition.
    EXPECT_EQ(uploads.addColumnSql(*uploads.column("direction")).toStdString(),
              "ALTER TABLE \"pending_uploads\" ADD COLUMN \"direction\" TEXT NOT NULL DEFAULT 'upload'");
}

// A table in the shape of the synced tables: client-default id, a primary
// key clause, a bool with its CHECK, a reference and a length check.
TableInfo syncedTable()
{
    // The two names of a column serve different outputs: name goes into the SQL, field into the
    // messages of validateIntegrity. Columns that do not set nullable come out as NOT NULL.
    return TableInfo{
        .entityName = "things",
        .aliasedName = "things",
        .columns =
            {
                {.name = "id", .field = "id", .kind = ColumnKind::Int, .clientDefault = ClientDefault::SyncId},
                {.name = "company_code", .field = "companyCode", .kind = ColumnKind::Text, .minLength = 1,
                 .maxLength = 50},
                {.name = "client_id", .field = "clientId", .kind = ColumnKind::Int, .nullable = true,
                 .constraint = "REFERENCES clients (id) ON DELETE SET NULL"},
                {.name = "enabled", .field = "enabled", .kind = ColumnKind::Bool, .sqlDefault = "1"},
                {.name = "state", .field = "state", .kind = ColumnKind::Enum, .enumType = "InterventionStatus"},
                {.name = "price", .field = "price", .kind = ColumnKind::Double, .sqlDefault = "500.0"},
            },
        .primaryKey = {"id"},
        .uniqueKeys = {},
    };
}

// Shows what reaches the SQL and what does not. The client default of id and the length limits of
// company_code leave no trace in it, the constraint text is appended as given, a bool becomes an
// INTEGER with a CHECK, and an enum becomes plain TEXT.
TEST(TableInfoTest, PrimaryKeyClauseBoolCheckAndReference)
{
    EXPECT_EQ(syncedTable().createTableSql().toStdString(),
              "CREATE TABLE IF NOT EXISTS \"things\" ("
              "\"id\" INTEGER NOT NULL, "
              "\"company_code\" TEXT NOT NULL, "
              "\"client_id\" INTEGER NULL REFERENCES clients (id) ON DELETE SET NULL, "
              "\"enabled\" INTEGER NOT NULL DEFAULT 1 CHECK (\"enabled\" IN (0, 1)), "
              "\"state\" TEXT NOT NULL, "
              "\"price\" REAL NOT NULL DEFAULT 500.0, "
              "PRIMARY KEY (\"id\"));");
}

// An alias changes the name used to qualify columns, not the table it stands for: entityName and
// the column names stay, while qualifiedSql() takes the alias. Equality covers the alias, so a
// table and its alias differ, yet two separately built default tables are equal.
TEST(TableInfoTest, CreateAliasKeepsTheEntityName)
{
    const TableInfo alias = syncedTable().createAlias("tmp_for_copy_things");
    EXPECT_EQ(alias.entityName, "things");
    EXPECT_EQ(alias.aliasedName, "tmp_for_copy_things");
    EXPECT_EQ(alias.columnNames(), syncedTable().columnNames());

    const PendingPushesTable table;
    const PendingPushesTable other = table.createAlias("p2");
    EXPECT_FALSE(table == other);
    EXPECT_EQ(other.aliasedName(), "p2");
    EXPECT_EQ(other.recordId.qualifiedSql(), "\"p2\".\"record_id\"");
    EXPECT_TRUE(table == PendingPushesTable());
    // Descriptions of different database objects differ.
    int db = 0;
    // Only the address of the int is passed, to tell this table apart from one built without a
    // database.
    EXPECT_FALSE(table == PendingPushesTable("pending_pushes", &db));
}

// Each case gives the columns carried by a write and the lines expected in the exception. All
// failed columns are reported in one message, one bullet line each, below a common header.
TEST(ValidationTest, MessagesPerFailedColumnInColumnOrder)
{
    const auto header = QStringLiteral("Sorry, X cannot be used for that because: \n");
    const auto notNullable = QStringLiteral(
        "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
    const auto required = QStringLiteral("This value was required, but isn't present");
    struct Case {
        const char *name;
        SqlColumns carried;
        bool inserting;
        QStringList lines; // empty: passes
    };
    const auto columns = [](std::initializer_list<std::pair<const char *, SqlValue>> values) {
        SqlColumns c;
        for (const auto &[n, v] : values) {
            c.insert(QString::fromLatin1(n), v);
        }
        return c;
    };
    // With nothing carried on insert, only company_code is reported: id has a client default,
    // client_id is nullable, enabled and price have SQL defaults, and state is an enum. Length is
    // counted in UTF-16 units, so 25 characters of two units each make exactly the allowed 50. A
    // value that is carried is checked on updates too, as the case with 51 units shows.
    const Case cases[] = {
        {"complete insert", columns({{"company_code", QString("DEMO")}}), true, {}},
        {"missing required on insert", columns({}), true, {"companyCode: " + required}},
        {"missing required on update is fine", columns({}), false, {}},
        {"empty text", columns({{"company_code", QString("")}}), true,
         {"companyCode: Must at least be 1 characters long."}},
        {"51 code units", columns({{"company_code", QString(51, 'A')}}), false,
         {"companyCode: Must at most be 50 characters long."}},
        {"50 code units of surrogate pairs",
         columns({{"company_code", QString::fromUtf8("\xF0\x9F\x98\x80").repeated(25)}}), true, {}},
        {"null in non-nullable columns",
         columns({{"id", SqlValue()}, {"company_code", SqlValue()}, {"client_id", SqlValue()}}), true,
         {"id: " + notNullable, "companyCode: " + notNullable}},
        // Enumeration columns are never examined, not even for null.
        {"null enum", columns({{"company_code", QString("A")}, {"state", SqlValue()}}), true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both outcomes are checked: returning normally is right only if no lines are expected,
        // and a throw has to carry exactly the expected lines. An unexpected throw is compared
        // with the bare header.
        try {
            validateIntegrity(syncedTable(), c.carried, c.inserting, QStringLiteral("X"));
            EXPECT_TRUE(c.lines.isEmpty());
        } catch (const InvalidDataException &e) {
            QString expected = header;
            for (const auto &line : c.lines) {
                expected += QStringLiteral("\u2022 ") + line + QLatin1Char('\n');
            }
            EXPECT_EQ(e.message().toStdString(), expected.toStdString());
        }
    }
}

TEST(RegistryTest, DeclaredTablesInRegistryOrder)
{
    const QStringList &order = registryOrder();
    // Stops the test on a wrong size, because first() and last() below need a list that is not
    // empty.
    ASSERT_EQ(order.size(), 33);
    EXPECT_EQ(order.first(), "company_licenses");
    EXPECT_EQ(order.last(), "super_admin_settings");
    // Starting at -1 lets index 0 pass. Since each index must exceed the one before, a repeated
    // table fails, and so does one absent from the order, for which indexOf returns -1.
    qsizetype previous = -1;
    QStringList names;
    for (const TableInfo *table : registeredTables()) {
        const qsizetype index = order.indexOf(table->entityName);
        EXPECT_GT(index, previous) << table->entityName.toStdString();
        previous = index;
        names.append(table->entityName);
    }
    for (const char *queue : {"pending_uploads", "pending_deletions", "pending_pushes"}) {
        EXPECT_TRUE(names.contains(QLatin1String(queue))) << queue;
    }
}

} // namespace
