// The 33 tables of the local database: the exact CREATE statements (also as a
// fresh database file keeps them), the values a minimal insert stores, the
// unique keys, the company-code length check, the deterministic
// custom-activity id across two files, Intervention::copyWith, and the watched
// queries that a parent delete re-runs through the declared references.
#include "database_test_support.h"

#include "core/database/custom_activity_row_id.h"
#include "core/database/sql/sql_exceptions.h"
#include "core/database/sql/sqlite_connection.h"
#include "core/database/sql/statements.h"
#include "core/database/table_updates.h"
#include "core/database/tables/all_tables.h"
#include "core/database/tables/registry.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <ostream>
#include <vector>

// Checks the database layer at three depths. The table definitions are compared as SQL text with a
// file of expected statements. A list of cases, one for each registered table, then drives real
// inserts: a case prepares its own minimal insert, the fixture stores it and reads it back, and
// the tests compare defaults and try duplicates. The last tests work on single rules: length
// limits, derived ids, copying, and how a delete on a parent table wakes queries on its children.
// Registry order ties the parts together, as cases and expected statements are matched to tables
// by position.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Returns the expected CREATE statements, one for each non-empty line of the file, so a statement
// must not be broken over lines. If the file can't be read, it records a failure and returns an
// empty list; the callers' size assertions then stop them before they index into it.
QStringList goldenSchema()
{
    QFile file(QStringLiteral(VANTORO_DATABASE_TEST_DATA "/schema_v38.sql"));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
        return {};
    }
    // A newline at the end of the file would otherwise yield one more, empty entry and upset the
    // count.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void createAllTables(SqliteConnection &db)
{
    for (const TableInfo *table : registeredTables()) {
        db.execute(table->createTableSql());
    }
}

// A stored value the test expects: a plain SQL value, or the time of the insert
// in whole seconds (the current-time default).
struct Expected {
    // An empty type of its own lets overload resolution pick the constructor that marks a column
    // as a time of insert, which is checked against a range instead of one value.
    struct NowTag {};
    // The conversions are implicit so that the cases can list plain literals. An int is widened to
    // qint64, the type in which integers are read back. Comparing two SqlValues also compares the
    // type they hold, so 0 and 0.0 are different expectations: a flag such as archived needs 0, a
    // real number such as radius_meters needs 100.0.
    Expected(int v) : value(qint64(v)) {}
    Expected(double v) : value(v) {}
    Expected(const char *v) : value(QString::fromUtf8(v)) {}
    Expected(NowTag) : now(true) {}
    SqlValue value;
    bool now = false;
};
const Expected::NowTag kNow;

// Who gives a new row its id when the insert carries none.
enum class IdSource { SyncId, AutoIncrement, RowKey };

// Describes one table without its companion type: the two functions hide that type, so that cases
// of different companions fit in one vector.
struct TableCase {
    QString table;
    std::function<PreparedInsert()> prepareMinimalInsert;
    std::function<void(const SqlRow &)> map;
    IdSource id;
    // Every column besides id that is not NULL after the minimal insert.
    std::vector<std::pair<QString, Expected>> stored;
    // Empty means that a copy of a row under a new id must be accepted.
    std::vector<QStringList> uniqueKeys;
};

template <typename Companion>
TableCase tableCase(const Companion &companion, IdSource id, std::vector<std::pair<QString, Expected>> stored,
                    std::vector<QStringList> uniqueKeys = {})
{
    using Table = typename Companion::Table;
    // The companion is copied into the closure, as the caller's object is a temporary that is gone
    // before the insert is prepared. The table's name and map function come from Companion::Table,
    // so a case can't pair a companion with another table.
    return {Table::entityName(),
            [companion] { return prepareInsert(companion); },
            [](const SqlRow &row) { Table::map(row); },
            id,
            std::move(stored),
            std::move(uniqueKeys)};
}

const QDateTime kDay = QDateTime::fromSecsSinceEpoch(1767225600);
// The same second as kDay, as the integer a date column stores. It has to fit a 32-bit int to use
// the Expected(int) constructor; the largest such value is 2147483647.
const int kDaySeconds = 1767225600;

// One case per table, in registry order: the insert of the companion's
// required values only, and what the row then holds.
std::vector<TableCase> allTableCases()
{
    using IS = IdSource;
    // The order must match registryOrder(), as the tests pair case and table by index, and a new
    // table needs its case at the same position. "DEMO" is what company_code holds when the insert
    // gives no code; "ACME" is listed where the companion requires one. Numbers such as 7 stand
    // for parents that do not exist, which works because the references are declared but not
    // enforced. Bools come back as 0 or 1 and enums as their names, so
    // TechnicianActivityType::altro is expected as "altro".
    return {
        tableCase(CompanyLicensesCompanion::insert("ACME", "companyName", kDay), IS::SyncId,
                  {{"company_code", "ACME"}, {"company_name", "companyName"}, {"activated_at", kDaySeconds}},
                  {{"company_code"}}),
        tableCase(ClientsCompanion::insert("name"), IS::SyncId,
                  {{"company_code", "DEMO"},
                   {"name", "name"},
                   {"qr_code_required", 0},
                   {"notice_hours", 24},
                   {"created_at", kNow}}),
        tableCase(ArticleCatalogItemsCompanion::insert("code", "name"), IS::SyncId,
                  {{"company_code", "DEMO"},
                   {"code", "code"},
                   {"name", "name"},
                   {"category", "Altro"},
                   {"photo_placeholder", "assets/mock/no_photo.png"},
                   {"registration_number", "N/A"},
                   {"active_ingredient", ""},
                   {"standard_dose", 0.0},
                   {"unit", "pz"},
                   {"critical_stock_threshold", 500.0}},
                  {{"company_code", "code"}}),
        tableCase(ArticleCategoriesCompanion::insert("name"), IS::SyncId,
                  {{"company_code", "DEMO"}, {"name", "name"}, {"created_at", kNow}},
                  {{"company_code", "name"}}),
        tableCase(InterventionsCompanion::insert("clientName"), IS::SyncId,
                  {{"company_code", "DEMO"},
                   {"client_name", "clientName"},
                   {"qr_code_required", 0},
                   {"status", "inProgress"},
                   {"approval_status", "notSubmitted"},
                   {"created_at", kNow}}),
        tableCase(InterventionActivitiesCompanion::insert(7, TechnicianActivityType::altro), IS::SyncId,
                  {{"intervention_id", 7}, {"activity_type", "altro"}, {"completed", 0}},
                  {{"intervention_id", "activity_type"}}),
        tableCase(InterventionCustomActivitiesCompanion::insert(7, 5, "name"), IS::RowKey,
                  {{"intervention_id", 7}, {"custom_activity_id", 5}, {"name", "name"}, {"completed", 0}},
                  {{"intervention_id", "custom_activity_id"}}),
        tableCase(CustomActivityTypesCompanion::insert("ACME", "name"), IS::SyncId,
                  {{"company_code", "ACME"},
                   {"name", "name"},
                   {"sort_order", 0},
                   {"archived", 0},
                   {"created_at", kNow},
                   {"updated_at", kNow}}),
        tableCase(
            InterventionStationsCompanion::insert(7, TechnicianActivityType::altro, "stationCode", "label"),
            IS::SyncId,
            {{"intervention_id", 7},
             {"activity_type", "altro"},
             {"station_code", "stationCode"},
             {"label", "label"},
             {"unlocked_by_qr", 0},
             {"verified", 0},
             {"anomaly", "none"}},
            {{"intervention_id", "activity_type", "station_code"}}),
        tableCase(WarehouseStockItemsCompanion::insert("articleCode", "articleName", "unit"), IS::SyncId,
                  {{"company_code", "DEMO"},
                   {"article_code", "articleCode"},
                   {"article_name", "articleName"},
                   {"unit", "unit"},
                   {"quantity_on_hand", 0.0}},
                  {{"company_code", "article_code"}}),
        tableCase(WarehouseMovementsCompanion::insert("ACME", "articleCode", 1.5, "reason"), IS::SyncId,
                  {{"company_code", "ACME"},
                   {"article_code", "articleCode"},
                   {"quantity", 1.5},
                   {"reason", "reason"},
                   {"occurred_at", kNow}}),
        tableCase(TicketsCompanion::insert(7, "title", "description"), IS::SyncId,
                  {{"company_code", "DEMO"},
                   {"client_id", 7},
                   {"title", "title"},
                   {"description", "description"},
                   {"status", "open"},
                   {"created_at", kNow}}),
        tableCase(TicketMessagesCompanion::insert(7, TicketMessageSender::client, "message"), IS::SyncId,
                  {{"ticket_id", 7}, {"sender", "client"}, {"message", "message"}, {"sent_at", kNow}}),
        tableCase(ClientContractStationsCompanion::insert(7, TechnicianActivityType::monitoraggioStriscianti,
                                                          "stationCode", "label"),
                  IS::SyncId,
                  {{"company_code", "DEMO"},
                   {"client_id", 7},
                   {"activity_type", "monitoraggioStriscianti"},
                   {"station_code", "stationCode"},
                   {"label", "label"},
                   {"created_at", kNow}},
                  {{"client_id", "activity_type", "station_code"}}),
        tableCase(AdulticideCampaignsCompanion::insert("name"), IS::SyncId,
                  {{"company_code", "DEMO"},
                   {"name", "name"},
                   {"length_meters", 0.0},
                   {"tracking_status", "notStarted"},
                   {"approval_status", "notSubmitted"},
                   {"created_at", kNow}}),
        tableCase(LarvicideCampaignsCompanion::insert("name"), IS::SyncId,
                  {{"company_code", "DEMO"},
                   {"name", "name"},
                   {"approval_status", "notSubmitted"},
                   {"created_at", kNow}}),
        tableCase(LarvicidePointsCompanion::insert(7, 45.5, 9.25, true), IS::SyncId,
                  {{"campaign_id", 7},
                   {"latitude", 45.5},
                   {"longitude", 9.25},
                   {"treated", 1},
                   {"recorded_at", kNow}}),
        tableCase(TechniciansCompanion::insert("fullName", "technicianCode"), IS::SyncId,
                  {{"company_code", "DEMO"},
                   {"full_name", "fullName"},
                   {"technician_code", "technicianCode"},
                   {"is_active", 1},
                   {"created_at", kNow}}),
        tableCase(TechnicianAttendancesCompanion::insert(7, "technicianName", kDay, kDay), IS::SyncId,
                  {{"company_code", "DEMO"},
                   {"technician_id", 7},
                   {"technician_name", "technicianName"},
                   {"clock_in_at", kDaySeconds},
                   {"clock_in_rounded", kDaySeconds},
                   {"break_minutes", 0},
                   {"created_at", kNow}}),
        tableCase(TechnicianExpensesCompanion::insert(7, 8, 12.5), IS::SyncId,
                  {{"company_code", "DEMO"},
                   {"attendance_id", 7},
                   {"technician_id", 8},
                   {"amount", 12.5},
                   {"reimbursed", 0},
                   {"created_at", kNow}}),
        tableCase(
            PendingUploadsCompanion::insert("ACME", "bucketId", "remotePath", "localFilePath", "contentType"),
            IS::AutoIncrement,
            {{"company_code", "ACME"},
             {"bucket_id", "bucketId"},
             {"remote_path", "remotePath"},
             {"local_file_path", "localFilePath"},
             {"content_type", "contentType"},
             {"retry_count", 0},
             {"status", "pending"},
             {"direction", "upload"},
             {"created_at", kNow}}),
        tableCase(PendingDeletionsCompanion::insert("ACME", "targetTableName", 7), IS::AutoIncrement,
                  {{"company_code", "ACME"},
                   {"target_table_name", "targetTableName"},
                   {"remote_record_id", 7},
                   {"retry_count", 0},
                   {"status", "pending"},
                   {"created_at", kNow}}),
        tableCase(PendingPushesCompanion::insert("targetTableName", 7, "payloadJson"), IS::AutoIncrement,
                  {{"target_table_name", "targetTableName"},
                   {"record_id", 7},
                   {"payload_json", "payloadJson"},
                   {"retry_count", 0},
                   {"created_at", kNow}},
                  {{"target_table_name", "record_id"}}),
        tableCase(
            ClientDocumentsCompanion::insert("ACME", 7, "title", "fileName", "remoteStoragePath", "fileType"),
            IS::SyncId,
            {{"company_code", "ACME"},
             {"client_id", 7},
             {"title", "title"},
             {"file_name", "fileName"},
             {"remote_storage_path", "remoteStoragePath"},
             {"file_type", "fileType"},
             {"visible_to_technician", 0},
             {"is_read_by_client", 0},
             {"uploaded_at", kNow}}),
        tableCase(CompanyMaterialSafetySheetsCompanion::insert("ACME", "title", "fileName",
                                                               "remoteStoragePath", "fileType"),
                  IS::SyncId,
                  {{"company_code", "ACME"},
                   {"title", "title"},
                   {"file_name", "fileName"},
                   {"remote_storage_path", "remoteStoragePath"},
                   {"file_type", "fileType"},
                   {"uploaded_at", kNow}}),
        tableCase(CompanyBrandingSettingsCompanion::insert(), IS::SyncId,
                  {{"company_code", "DEMO"}, {"updated_at", kNow}}, {{"company_code"}}),
        tableCase(CompanyCertificationsCompanion::insert("title", "imagePlaceholder"), IS::SyncId,
                  {{"company_code", "DEMO"},
                   {"title", "title"},
                   {"image_placeholder", "imagePlaceholder"},
                   {"uploaded_at", kNow}}),
        tableCase(CompanyAttendanceSettingsCompanion::insert(), IS::SyncId,
                  {{"company_code", "DEMO"},
                   {"gps_check_enabled", 0},
                   {"radius_meters", 100.0},
                   {"holiday_country_code", ""},
                   {"updated_at", kNow}},
                  {{"company_code"}}),
        tableCase(CompanyVehiclesCompanion::insert("plate"), IS::SyncId,
                  {{"company_code", "DEMO"},
                   {"plate", "plate"},
                   {"make", ""},
                   {"model", ""},
                   {"created_at", kNow},
                   {"updated_at", kNow}}),
        tableCase(CompanyPayrollSettingsCompanion::insert(), IS::SyncId,
                  {{"company_code", "DEMO"},
                   {"night_percent", 0.0},
                   {"holiday_percent", 0.0},
                   {"night_holiday_percent", 0.0},
                   {"overtime_percent", 0.0},
                   {"night_overtime_percent", 0.0},
                   {"holiday_overtime_percent", 0.0},
                   {"night_holiday_overtime_percent", 0.0},
                   {"updated_at", kNow}},
                  {{"company_code"}}),
        tableCase(CompanyHolidaysCompanion::insert("ACME", kDay, "name"), IS::SyncId,
                  {{"company_code", "ACME"},
                   {"date", kDaySeconds},
                   {"name", "name"},
                   {"status", "proposed"},
                   {"source", "manual"},
                   {"country_code", ""},
                   {"updated_at", kNow}},
                  {{"company_code", "date", "name"}}),
        tableCase(AppReleasesCompanion::insert(AppReleasePlatform::android, "versionLabel", "fileName",
                                               "remoteStoragePath"),
                  IS::SyncId,
                  {{"platform", "android"},
                   {"version_label", "versionLabel"},
                   {"file_name", "fileName"},
                   {"remote_storage_path", "remoteStoragePath"},
                   {"uploaded_at", kNow}}),
        tableCase(SuperAdminSettingsCompanion::insert("passwordHash"), IS::AutoIncrement,
                  {{"slug", "SUPERADMIN"}, {"password_hash", "passwordHash"}, {"updated_at", kNow}},
                  {{"slug"}}),
    };
}

// Inserts the given column values as they are, bypassing companions, so a
// test can write exact copies and near-copies of a stored row.
void insertRaw(SqliteConnection &db, const QString &table, const SqlRow &row)
{
    // Names, marks and arguments grow together in one pass over the row, so the nth mark belongs
    // to the nth column. Values are bound as parameters, but SQLite takes no parameter for a table
    // or column name, so those are quoted into the text. An empty row would give invalid SQL; the
    // calling test asserts beforehand that the row has columns.
    QStringList names, marks;
    QList<SqlValue> args;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        names << quoteIdentifier(it.key());
        marks << QStringLiteral("?");
        args << it.value();
    }
    db.execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoteIdentifier(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        args);
}

// Returns a value of the same type that differs: 7 becomes 1007, 1.5 becomes 2.5 and "ACME"
// becomes "ACME2". The value must not be NULL, for which std::get throws std::bad_variant_access;
// the key columns in the cases all hold a value after the minimal insert.
SqlValue changed(const SqlValue &value)
{
    if (const auto *i = std::get_if<qint64>(&value)) {
        return *i + 1000;
    }
    if (const auto *d = std::get_if<double>(&value)) {
        return *d + 1.0;
    }
    return std::get<QString>(value) + QStringLiteral("2");
}

// Runs the write and returns SQLITE_OK, or the extended code of whatever SqliteException it
// raised, not just of a unique violation. The extended code is what tells a clash on a unique key
// (SQLITE_CONSTRAINT_UNIQUE) from one on the primary key or a NOT NULL column, which share the
// same primary code. Exceptions of other types pass through.
int uniqueViolation(const std::function<void()> &write)
{
    try {
        write();
        return SQLITE_OK;
    } catch (const SqliteException &e) {
        return e.extendedCode();
    }
}

// Gives each test its own in-memory database with all tables empty, over the bare connection.
// GoogleTest builds a new fixture object for each test, so no rows carry over from one test to the
// next.
class AllTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.open(QStringLiteral(":memory:"));
        createAllTables(db);
    }

    // Inserts the case's minimal companion and returns the stored row.
    SqlRow insertMinimal(const TableCase &c)
    {
        const PreparedInsert prepared = c.prepareMinimalInsert();
        db.execute(prepared.statement);
        // Read right after the insert, since a further insert on the connection would replace it.
        const qint64 rowId = db.lastInsertRowId();
        const QList<SqlRow> rows = db.query(
            QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteIdentifier(c.table)), {rowId});
        if (rows.size() != 1) {
            ADD_FAILURE() << "row not found";
            return {};
        }
        const SqlRow row = rows.first();
        // The sources differ in who picks the id. A SyncId insert carries a positive id made
        // before the write, which must be the one stored; for the other two the statement carries
        // none, and id must equal the rowid that SQLite assigned.
        switch (c.id) {
        case IdSource::SyncId:
            EXPECT_TRUE(prepared.id.has_value());
            EXPECT_EQ(row.value("id"), SqlValue(prepared.id.value_or(0)));
            EXPECT_GT(prepared.id.value_or(0), 0);
            break;
        case IdSource::AutoIncrement:
        case IdSource::RowKey:
            EXPECT_FALSE(prepared.id.has_value());
            EXPECT_EQ(row.value("id"), SqlValue(rowId));
            break;
        }
        return row;
    }

    SqliteConnection db;
};

class AppDatabaseTablesTest : public DatabaseFixture {
protected:
    void settle() { ::settle(db); }
};

} // namespace

// Compares text, not meaning, so even a change of spacing in a statement fails until the expected
// file is changed with it. The two size assertions come first because the loop indexes both lists
// by the same position.
TEST(SchemaTest, CreateStatementsAreTheExpectedOnesInRegistryOrder)
{
    const QStringList golden = goldenSchema();
    ASSERT_EQ(golden.size(), 33);
    ASSERT_EQ(registeredTables().size(), 33);
    for (int i = 0; i < golden.size(); ++i) {
        EXPECT_EQ(registeredTables().at(i)->createTableSql(), golden.at(i));
        EXPECT_EQ(registeredTables().at(i)->entityName, registryOrder().at(i));
    }
}

// What a fresh database file keeps in its schema after the create callback:
// the same statements, which SQLite stores without "IF NOT EXISTS" and the
// final semicolon.
TEST_F(AppDatabaseTablesTest, FreshFileKeepsExactlyTheExpectedCreateStatements)
{
    const QStringList golden = goldenSchema();
    // The underscore is a wildcard in LIKE, so it is escaped to leave out just SQLite's own
    // tables, such as the sqlite_sequence that AUTOINCREMENT brings. Ordering by rowid lists the
    // tables as they were created, which lines them up with the expected statements.
    const QList<SqlRow> rows = awaitTask(db.customSelect(QStringLiteral(
        "SELECT sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY rowid")));
    ASSERT_EQ(rows.size(), golden.size());
    for (int i = 0; i < golden.size(); ++i) {
        QString expected = golden.at(i);
        expected.replace(QStringLiteral("CREATE TABLE IF NOT EXISTS "), QStringLiteral("CREATE TABLE "));
        // Drops the last character whatever it is, so each line of the expected file has to end in
        // its semicolon: "CREATE TABLE IF NOT EXISTS t (a);" ends up as "CREATE TABLE t (a)".
        expected.chop(1);
        EXPECT_EQ(std::get<QString>(rows.at(i).value("sql")), expected);
    }
}

// Checks each row in both directions: listed columns must hold the listed value, and unlisted ones
// must be NULL. A new column with a default therefore fails here until its case lists it.
TEST_F(AllTablesTest, MinimalInsertStoresTheDocumentedDefaults)
{
    const std::vector<TableCase> cases = allTableCases();
    ASSERT_EQ(cases.size(), 33u);
    for (int i = 0; i < int(cases.size()); ++i) {
        const TableCase &c = cases[i];
        SCOPED_TRACE(c.table.toStdString());
        EXPECT_EQ(c.table, registryOrder().at(i));

        // The insert happens between these two readings, so its time in whole seconds must lie
        // from before to after, both included, even if the clock ticks over in between.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const SqlRow row = insertMinimal(c);
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        ASSERT_FALSE(row.isEmpty());
        EXPECT_NO_THROW(c.map(row));

        QStringList checked{QStringLiteral("id")};
        for (const auto &[column, expected] : c.stored) {
            SCOPED_TRACE(column.toStdString());
            ASSERT_TRUE(row.contains(column));
            const SqlValue actual = row.value(column);
            if (expected.now) {
                ASSERT_TRUE(std::holds_alternative<qint64>(actual))
                    << sqlValueDebugText(actual).toStdString();
                EXPECT_GE(std::get<qint64>(actual), before);
                EXPECT_LE(std::get<qint64>(actual), after);
            } else {
                EXPECT_EQ(actual, expected.value) << sqlValueDebugText(actual).toStdString();
            }
            checked << column;
        }
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            if (!checked.contains(it.key())) {
                EXPECT_TRUE(isSqlNull(it.value())) << it.key().toStdString();
            }
        }
    }
}

// Shows that each unique key is as wide as its case declares. The exact copy proves that a key
// exists; copies that change one key column at a time prove that no constraint on fewer columns is
// at work. Were article_catalog_items unique on company_code alone, for instance, the copy with
// only code changed would be refused.
TEST_F(AllTablesTest, EachUniqueKeyRefusesItsDuplicateAndNothingBroader)
{
    for (const TableCase &c : allTableCases()) {
        SCOPED_TRACE(c.table.toStdString());
        const SqlRow row = insertMinimal(c);
        ASSERT_FALSE(row.isEmpty());
        // Copies get ids of their own: SQLite's next one, or a new one.
        qint64 copies = 0;
        // Counts up so that no two copies share an id: with a stored id of n they get n + 1000, n
        // + 2000 and so on. The row comes in by value, so the original stays as it was read.
        const auto withNewId = [&](SqlRow copy) {
            if (c.id == IdSource::AutoIncrement) {
                copy.remove(QStringLiteral("id"));
            } else {
                copy[QStringLiteral("id")] = std::get<qint64>(row.value("id")) + ++copies * 1000;
            }
            return copy;
        };

        const int duplicate = uniqueViolation([&] { insertRaw(db, c.table, withNewId(row)); });
        EXPECT_EQ(duplicate, c.uniqueKeys.empty() ? SQLITE_OK : SQLITE_CONSTRAINT_UNIQUE);

        // A row that differs from the stored one in any single key column is
        // another row.
        for (const QStringList &key : c.uniqueKeys) {
            for (const QString &column : key) {
                SCOPED_TRACE(column.toStdString());
                // Starts from the stored row each time, so each copy has one changed key column.
                // For company_code, date and name this makes three rows that differ from the first
                // and from one another, and all three must be stored.
                SqlRow other = withNewId(row);
                other[column] = changed(row.value(column));
                EXPECT_EQ(uniqueViolation([&] { insertRaw(db, c.table, other); }), SQLITE_OK);
            }
        }
    }
}

// The limit of 1 to 50 is applied while the statement is being prepared, so a refused code never
// reaches the database. Both the insert and the update path have to apply it.
TEST_F(AllTablesTest, CompanyCodeLengthIsCheckedInUtf16CodeUnitsBeforeAnyWrite)
{
    struct Case {
        QString code;
        const char *failure; // nullptr: accepted
    };
    // One character of two UTF-16 code units and four UTF-8 bytes. 25 of them make 50 units and
    // pass, 26 make 52 and fail. Counting characters would accept the 26, and counting bytes, 100
    // for the 25, would refuse both.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x90\x80");
    const Case cases[] = {
        {QString(), "Must at least be 1 characters long."},
        {QString(51, QLatin1Char('A')), "Must at most be 50 characters long."},
        {QString(50, QLatin1Char('A')), nullptr},
        {QStringLiteral("A"), nullptr},
        {emoji.repeated(25), nullptr},
        {emoji.repeated(26), "Must at most be 50 characters long."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.size());
        const auto insert = CompanyLicensesCompanion::insert(c.code, "Acme", kDay);
        CompanyLicensesCompanion update;
        update.companyCode = c.code;
        if (c.failure) {
            // The text is one line of the message, which may hold more, so it is searched for and
            // not compared whole. It names the companion's field, companyCode, and not the column.
            const std::string line = std::string("\u2022 companyCode: ") + c.failure + "\n";
            try {
                prepareInsert(insert);
                ADD_FAILURE() << "insert accepted";
            } catch (const InvalidDataException &e) {
                EXPECT_NE(e.message().toStdString().find(line), std::string::npos)
                    << e.message().toStdString();
            }
            EXPECT_THROW(prepareUpdate(update, CompanyLicensesTable().id.equals(1)), InvalidDataException);
        } else {
            EXPECT_NO_THROW(db.execute(prepareInsert(insert).statement));
            EXPECT_NO_THROW(prepareUpdate(update, CompanyLicensesTable().id.equals(1)));
        }
    }
    // Just the three accepted codes were inserted: 50 letters, one letter and 25 emoji.
    EXPECT_EQ(db.query("SELECT * FROM company_licenses").size(), 3);
}

// Two files play two devices that record the same custom activity on the same intervention without
// knowing of each other. Since the id is computed from that pair of numbers, both end up with the
// same row id.
TEST(CustomActivityRowIdTest, SameRowIdOnTwoSeparateDatabaseFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QList<qint64> storedIds;
    for (const QString &name : {QStringLiteral("device-a.sqlite"), QStringLiteral("device-b.sqlite")}) {
        SqliteConnection db;
        db.open(dir.filePath(name));
        createAllTables(db);
        // What field work does: insert-or-ignore under the derived id, then
        // again for the same pair under another id, which is skipped.
        db.execute(prepareInsert(InterventionCustomActivitiesCompanion::insert(
                                     12, 5, "Controllo", {.id = customActivityRowId(12, 5)}),
                                 InsertMode::InsertOrIgnore)
                       .statement);
        // The pair (12, 5) is already taken under the table's unique key, so the insert is ignored
        // although id 99 is free, and the first name stays.
        db.execute(
            prepareInsert(InterventionCustomActivitiesCompanion::insert(12, 5, "Rinominata", {.id = 99}),
                          InsertMode::InsertOrIgnore)
                .statement);
        const QList<SqlRow> rows = db.query("SELECT * FROM intervention_custom_activities");
        ASSERT_EQ(rows.size(), 1);
        const InterventionCustomActivity activity = InterventionCustomActivitiesTable::map(rows.first());
        EXPECT_EQ(activity.name, "Controllo");
        storedIds << activity.id;
    }
    EXPECT_EQ(storedIds.at(0), storedIds.at(1));
    EXPECT_EQ(storedIds.at(0), customActivityRowId(12, 5));
    // Derived ids are negative while the ids checked for SyncId tables are positive, so the two
    // ranges do not meet.
    EXPECT_LT(storedIds.at(0), 0);
}

TEST(InterventionCopyWithTest, ReplacesOnlyTheScheduleWhenGiven)
{
    Intervention source;
    source.id = 42;
    source.companyCode = "ACME";
    source.clientName = "Bar Centrale";
    source.assignedTechnician = "Mario Rossi";
    source.scheduledAt = QDateTime::fromSecsSinceEpoch(1767258000);
    source.status = InterventionStatus::completed;
    source.createdAt = QDateTime::fromSecsSinceEpoch(1767200000);
    const QDateTime later = QDateTime::fromSecsSinceEpoch(1767344400);

    struct Case {
        const char *name;
        // The outer Value says whether the argument was given, the inner optional whether it is
        // null. One optional alone could not tell "leave it" from "clear it".
        Value<std::optional<QDateTime>> scheduledAt;
        std::optional<QDateTime> expected;
    };
    const Case cases[] = {
        {"absent keeps the schedule", {}, source.scheduledAt},
        {"present null clears it", std::optional<QDateTime>(), std::nullopt},
        {"present value replaces it", std::optional<QDateTime>(later), later},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Intervention copy = source.copyWith(c.scheduledAt);
        EXPECT_EQ(copy.scheduledAt, c.expected);
        // Built from the source with just the schedule replaced, so the comparison of whole
        // objects also catches a field that copyWith loses.
        Intervention expected = source;
        expected.scheduledAt = c.expected;
        EXPECT_EQ(copy, expected);
    }
    EXPECT_EQ(source.copyWith(), source);
}

// Runs the widening on its own, without a database: one delete goes in and the tables to be
// notified come out. Cascading references pass the delete on over several levels, as from clients
// to tickets to ticket_messages. A SET NULL reference turns it into an update, which ends there,
// so clients reaches interventions but not intervention_stations.
TEST(DeleteNotificationTest, DeclaredReferencesReachTheChildTablesOfEachParent)
{
    using K = UpdateKind;
    struct Case {
        const char *parent;
        QMap<QString, UpdateKind> reached;
    };
    const Case cases[] = {
        {"clients",
         {{"clients", K::Delete},
          {"interventions", K::Update},
          {"adulticide_campaigns", K::Update},
          {"larvicide_campaigns", K::Update},
          {"tickets", K::Delete},
          {"client_contract_stations", K::Delete},
          {"client_documents", K::Delete},
          {"ticket_messages", K::Delete}}},
        {"interventions",
         {{"interventions", K::Delete},
          {"intervention_activities", K::Delete},
          {"intervention_custom_activities", K::Delete},
          {"intervention_stations", K::Delete},
          {"warehouse_movements", K::Delete}}},
        {"tickets", {{"tickets", K::Delete}, {"ticket_messages", K::Delete}}},
        {"larvicide_campaigns", {{"larvicide_campaigns", K::Delete}, {"larvicide_points", K::Delete}}},
        {"technicians",
         {{"technicians", K::Delete},
          {"technician_attendances", K::Delete},
          {"technician_expenses", K::Delete}}},
        {"technician_attendances",
         {{"technician_attendances", K::Delete}, {"technician_expenses", K::Delete}}},
        {"custom_activity_types", {{"custom_activity_types", K::Delete}}},
        {"article_catalog_items", {{"article_catalog_items", K::Delete}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parent);
        QMap<QString, UpdateKind> reached;
        for (const TableUpdate &update : widenByReferences({{c.parent, K::Delete}}, declaredReferences())) {
            reached.insert(update.table, update.kind);
        }
        EXPECT_EQ(reached, c.reached);
    }
}

// Notifications follow the declared references while the rows do not, and both halves are checked
// with real watches. Each delete is followed by a count of new results and a look at the latest
// one.
TEST_F(AppDatabaseTablesTest, ParentDeletesReRunChildQueriesWhileNoChildRowChanges)
{
    const QString company = QStringLiteral("ACME");
    const qint64 clientId =
        awaitTask(db.insert(ClientsCompanion::insert("Bar Centrale", {.companyCode = company})));
    const qint64 interventionId = awaitTask(db.insert(
        InterventionsCompanion::insert("Bar Centrale", {.companyCode = company, .clientId = clientId})));
    const qint64 stationId = awaitTask(db.insert(InterventionStationsCompanion::insert(
        interventionId, TechnicianActivityType::derattizzazione, "E01", "Erogatore 1")));
    const qint64 ticketId = awaitTask(
        db.insert(TicketsCompanion::insert(clientId, "Topi in magazzino", "Tracce vicino alla porta")));
    const qint64 messageId = awaitTask(db.insert(
        TicketMessagesCompanion::insert(ticketId, TicketMessageSender::client, "Tracce vicino alla porta")));
    const qint64 technicianId = awaitTask(db.insert(TechniciansCompanion::insert("Mario Rossi", "T01")));

    const auto stations = db.interventionStations();
    const auto messages = db.ticketMessages();
    StreamRecorder<QList<InterventionStation>> stationsWatch(
        db.select(stations).where(stations.interventionId.equals(interventionId)).watch());
    StreamRecorder<QList<TicketMessage>> messagesWatch(
        db.select(messages).where(messages.ticketId.equals(ticketId)).watch());
    // Both first results must be in before any delete; one that arrived later would be counted as
    // a re-run.
    ASSERT_TRUE(stationsWatch.waitForCount(1));
    ASSERT_TRUE(messagesWatch.waitForCount(1));

    const auto interventions = db.interventions();
    const auto clients = db.clients();
    const auto technicians = db.technicians();
    struct Step {
        const char *name;
        std::function<void()> write;
        int stationReRuns;
        int messageReRuns;
    };
    // Each step is a delete and the number of new results it has to cause. Deleting the
    // intervention reaches intervention_stations, so the station watch runs once more. Deleting
    // the client reaches tickets and, through them, ticket_messages, which wakes just the message
    // watch.
    const Step steps[] = {
        {"delete the intervention",
         [&] { awaitTask(db.deleteWhere(interventions, interventions.id.equals(interventionId))); }, 1, 0},
        // SET NULL on interventions counts as an update there and goes no further.
        {"delete the client", [&] { awaitTask(db.deleteWhere(clients, clients.id.equals(clientId))); }, 0, 1},
        {"delete an unrelated row",
         [&] { awaitTask(db.deleteWhere(technicians, technicians.id.equals(technicianId))); }, 0, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const qsizetype stationsBefore = stationsWatch.values.size();
        const qsizetype messagesBefore = messagesWatch.values.size();
        step.write();
        // The counts are read after this call, as a re-run still on its way would let an expected
        // 0 pass unnoticed.
        settle();
        EXPECT_EQ(stationsWatch.values.size(), stationsBefore + step.stationReRuns);
        EXPECT_EQ(messagesWatch.values.size(), messagesBefore + step.messageReRuns);
        // The declared CASCADE is not enforced: the child rows stay as they were.
        ASSERT_EQ(stationsWatch.values.last().size(), 1);
        EXPECT_EQ(stationsWatch.values.last().first().id, stationId);
        ASSERT_EQ(messagesWatch.values.last().size(), 1);
        EXPECT_EQ(messagesWatch.values.last().first().id, messageId);
    }
    // The intervention itself is gone, though its station row remained in the checks above, so the
    // delete did reach the database.
    const auto acmeInterventions =
        awaitTask(db.select(interventions).where(interventions.companyCode.equals(company)).get());
    EXPECT_TRUE(acmeInterventions.isEmpty());
    // A watch that had failed could also show no new results, so the recorders must hold no
    // errors.
    EXPECT_TRUE(stationsWatch.errors.isEmpty());
    EXPECT_TRUE(messagesWatch.errors.isEmpty());
}
