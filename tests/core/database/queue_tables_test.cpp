// The three queue tables written and read through their companions and row
// classes on a real SQLite connection: defaults, validation, unique keys,
// partial updates and refused reads.
#include "core/database/sql/sql_exceptions.h"
#include "core/database/sql/sqlite_connection.h"
#include "core/database/sql/statements.h"
#include "core/database/tables/pending_deletions.h"
#include "core/database/tables/pending_pushes.h"
#include "core/database/tables/pending_uploads.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Runs the companions, the row mappers and the statement builders against a real in-memory SQLite
// database. Writes go from a companion through prepareInsert or prepareUpdate, or from a condition
// through buildDelete, to the connection; reads mostly come back through all(), which maps stored
// rows to row objects, so a check covers both the stored value and its conversion. The tests share
// no data: the framework builds a new fixture for each one, and SetUp must open the connection and
// create the tables before the first insert.
class QueueTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An in-memory database belongs to this one connection and vanishes with it, so no rows or
        // files are left for the next test.
        db.open(QStringLiteral(":memory:"));
        for (const TableInfo *t : {&PendingPushesTable::tableInfo(), &PendingDeletionsTable::tableInfo(),
                                   &PendingUploadsTable::tableInfo()}) {
            db.execute(t->createTableSql());
        }
    }

    template <typename Companion> qint64 insert(const Companion &companion)
    {
        const PreparedInsert prepared = prepareInsert(companion);
        db.execute(prepared.statement);
        // The id comes from the prepared insert when it has one, otherwise from the rowid SQLite
        // assigned. That rowid has to be read before another insert on the same connection
        // replaces it.
        return prepared.id.value_or(db.lastInsertRowId());
    }

    template <typename Table> QList<typename Table::Row> all()
    {
        QList<typename Table::Row> rows;
        // Ordering by id makes positions meaningful: with generated ids, first() is the oldest row
        // and rows[1] the second one inserted.
        for (const SqlRow &r : db.query("SELECT * FROM " + quoteIdentifier(Table::entityName()) + " ORDER BY id")) {
            // An exception from map leaves the loop, so one unreadable row costs the caller the
            // whole list.
            rows.append(Table::map(r));
        }
        return rows;
    }

    SqliteConnection db;
};

TEST_F(QueueTablesTest, PendingPushInsertFillsDefaults)
{
    // The bounds are whole seconds because the column is too. An insert at 10.7 s is stored as 10,
    // which would fall below a lower bound taken in milliseconds.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const qint64 id = insert(PendingPushesCompanion::insert("clients", 42, "{}"));
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    const auto rows = all<PendingPushesTable>();
    ASSERT_EQ(rows.size(), 1);
    const PendingPush &row = rows.first();
    EXPECT_EQ(row.id, id);
    EXPECT_GT(row.id, 0);
    EXPECT_EQ(row.targetTableName, "clients");
    EXPECT_EQ(row.recordId, 42);
    EXPECT_EQ(row.payloadJson, "{}");
    EXPECT_EQ(row.onConflict, std::nullopt);
    EXPECT_EQ(row.retryCount, 0);
    EXPECT_GE(row.createdAt.toSecsSinceEpoch(), before);
    EXPECT_LE(row.createdAt.toSecsSinceEpoch(), after);
    EXPECT_EQ(row.createdAt.time().msec(), 0);
}

TEST_F(QueueTablesTest, MissingRequiredValueIsRefusedAndNothingWritten)
{
    // Built field by field, because the insert factory takes all three required values as
    // arguments and could not leave recordId out.
    PendingPushesCompanion companion;
    companion.targetTableName = QStringLiteral("clients");
    companion.payloadJson = QStringLiteral("{}");
    try {
        insert(companion);
        FAIL() << "insert was not refused";
    } catch (const InvalidDataException &e) {
        // The full text is compared: five fields print as absent, yet only recordId is reported,
        // since the other four may be left out of an insert.
        EXPECT_EQ(e.message().toStdString(),
                  "Sorry, PendingPushesCompanion(id: <absent>, targetTableName: clients, recordId: <absent>, "
                  "payloadJson: {}, onConflict: <absent>, retryCount: <absent>, createdAt: <absent>) "
                  "cannot be used for that because: \n"
                  "\u2022 recordId: This value was required, but isn't present\n");
    }
    EXPECT_TRUE(all<PendingPushesTable>().isEmpty());
}

TEST_F(QueueTablesTest, EveryMissingRequiredColumnIsListed)
{
    const struct {
        // Wrapping each insert in a function lets three unrelated companion types share one array.
        std::function<void()> insertEmpty;
        QStringList fields;
    } cases[] = {
        {[this] { insert(PendingPushesCompanion()); }, {"targetTableName", "recordId", "payloadJson"}},
        {[this] { insert(PendingDeletionsCompanion()); }, {"companyCode", "targetTableName", "remoteRecordId"}},
        {[this] { insert(PendingUploadsCompanion()); },
         {"companyCode", "bucketId", "remotePath", "localFilePath", "contentType"}},
    };
    for (const auto &c : cases) {
        try {
            c.insertEmpty();
            // Unlike FAIL, this does not return from the test, so the remaining cases still run.
            ADD_FAILURE() << "not refused";
        } catch (const InvalidDataException &e) {
            // Dropping the first line removes the sentence that prints the companion and leaves
            // one line per refused field.
            const QStringList lines = e.message().split('\n', Qt::SkipEmptyParts).mid(1);
            QStringList fields;
            for (const auto &line : lines) {
                // Skips the bullet and the space after it, then keeps what precedes the first
                // colon: "• recordId: This value…" gives "recordId".
                fields.append(line.mid(2).section(':', 0, 0));
            }
            EXPECT_EQ(fields, c.fields);
        }
    }
}

TEST_F(QueueTablesTest, UniqueKeyOnTableAndRecordId)
{
    insert(PendingPushesCompanion::insert("clients", 42, "{}"));
    try {
        insert(PendingPushesCompanion::insert("clients", 42, "{\"a\":1}"));
        FAIL() << "duplicate accepted";
    } catch (const SqliteException &e) {
        // The extended code tells a unique key violation from other constraint failures, such as a
        // missing NOT NULL value.
        EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_UNIQUE);
    }
    // Record id 42 is accepted again under another table name, as the key is the pair. The count
    // of two also shows that the refused duplicate left no row.
    insert(PendingPushesCompanion::insert("interventions", 42, "{}"));
    EXPECT_EQ(all<PendingPushesTable>().size(), 2);

    // The deletion queue has no unique key: the same deletion may stand twice.
    insert(PendingDeletionsCompanion::insert("DEMO", "clients", 7));
    insert(PendingDeletionsCompanion::insert("DEMO", "clients", 7));
    const auto deletions = all<PendingDeletionsTable>();
    ASSERT_EQ(deletions.size(), 2);
    EXPECT_EQ(deletions[0].status, PendingDeletionStatus::pending);
}

TEST_F(QueueTablesTest, UpdateCarryingOnlyRetryCountChangesOnlyThatColumn)
{
    const PendingPushesTable table;
    // onConflict gets a value here so that the whole-row comparison below would notice an update
    // that reset it.
    const qint64 id = insert(PendingPushesCompanion::insert("clients", 42, "{}", {.onConflict = "company_code"}));
    const qint64 otherId = insert(PendingPushesCompanion::insert("clients", 43, "{}"));
    const PendingPush before = all<PendingPushesTable>().first();

    PendingPushesCompanion change;
    change.retryCount = 3;
    const auto update = prepareUpdate(change, table.id.equals(id));
    ASSERT_TRUE(update.has_value());
    EXPECT_EQ(update->sql, "UPDATE \"pending_pushes\" SET \"retry_count\" = ? WHERE \"pending_pushes\".\"id\" = ?");
    EXPECT_EQ(db.execute(*update), 1);

    const auto rows = all<PendingPushesTable>();
    PendingPush expected = before;
    expected.retryCount = 3;
    EXPECT_EQ(rows[0], expected);
    // The second row guards the WHERE clause: without it, this retry count would become 3 as well.
    EXPECT_EQ(rows[1].id, otherId);
    EXPECT_EQ(rows[1].retryCount, 0);

    // A companion that carries nothing updates nothing.
    EXPECT_FALSE(prepareUpdate(PendingPushesCompanion(), table.id.equals(id)).has_value());
}

TEST_F(QueueTablesTest, UploadDefaultsAndUnknownStoredStatus)
{
    insert(PendingUploadsCompanion::insert("DEMO", "signatures", "DEMO/signatures/1_client.png", "/tmp/1_client.png",
                                           "image/png"));
    auto uploads = all<PendingUploadsTable>();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].direction, PendingUploadDirection::upload);
    EXPECT_EQ(uploads[0].status, PendingUploadStatus::pending);
    EXPECT_EQ(uploads[0].lastAttemptAt, std::nullopt);

    // A name the enumeration does not have fails the read of the whole query.
    db.execute("UPDATE pending_uploads SET status = 'done'");
    EXPECT_THROW(all<PendingUploadsTable>(), DataReadException);
}

TEST_F(QueueTablesTest, DateTimeStoredAsWholeSecondsAndReadBackLocal)
{
    // The 999 milliseconds separate truncation from rounding: truncated, the value ends in 600,
    // rounded it would end in 601. The input is UTC, so the local time spec checked later must
    // come from the read.
    const QDateTime attempt = QDateTime::fromMSecsSinceEpoch(1735689600999, Qt::UTC);
    const qint64 id = insert(PendingUploadsCompanion::insert("DEMO", "signatures", "r", "l", "image/png",
                                                             {.lastAttemptAt = attempt}));
    const auto stored = db.query("SELECT last_attempt_at, typeof(last_attempt_at) AS t FROM pending_uploads");
    EXPECT_EQ(stored[0]["last_attempt_at"], SqlValue(qint64(1735689600)));
    // SQLite columns can hold values of other types than declared, so the storage type is checked
    // apart from the value.
    EXPECT_EQ(stored[0]["t"], SqlValue(QStringLiteral("integer")));

    const PendingUpload row = all<PendingUploadsTable>().first();
    EXPECT_EQ(row.id, id);
    ASSERT_TRUE(row.lastAttemptAt.has_value());
    EXPECT_EQ(row.lastAttemptAt->toMSecsSinceEpoch(), 1735689600000);
    EXPECT_EQ(row.lastAttemptAt->timeSpec(), Qt::LocalTime);

    // A present null clears the column.
    PendingUploadsCompanion clear;
    // Assigning nullopt makes the field present with a null, unlike an untouched field, which
    // prepareUpdate leaves out. With one field present there is a statement to dereference.
    clear.lastAttemptAt = std::nullopt;
    db.execute(*prepareUpdate(clear, PendingUploadsTable().id.equals(id)));
    EXPECT_EQ(all<PendingUploadsTable>().first().lastAttemptAt, std::nullopt);
}

TEST_F(QueueTablesTest, RowsMapWithATablePrefix)
{
    insert(PendingPushesCompanion::insert("clients", 42, "{}"));
    const auto joined = db.query(
        "SELECT p.id AS \"p.id\", p.target_table_name AS \"p.target_table_name\", p.record_id AS \"p.record_id\", "
        "p.payload_json AS \"p.payload_json\", p.on_conflict AS \"p.on_conflict\", "
        "p.retry_count AS \"p.retry_count\", p.created_at AS \"p.created_at\" FROM pending_pushes p");
    ASSERT_EQ(joined.size(), 1);
    // With the prefix "p", the mapper looks for names such as "p.id", which the aliases above
    // supply.
    EXPECT_EQ(PendingPushesTable::map(joined[0], "p"), all<PendingPushesTable>().first());
    // Without the prefix it looks for plain names, which this result does not have, and throws
    // instead of filling in defaults.
    EXPECT_THROW(PendingPushesTable::map(joined[0]), DataReadException);
}

TEST_F(QueueTablesTest, InsertOrIgnoreAndInsertOrUpdateById)
{
    const qint64 id = insert(PendingPushesCompanion::insert("clients", 42, "{}"));

    // Reusing the id along with the same table and record makes the row clash on both the primary
    // key and the unique key.
    auto again = PendingPushesCompanion::insert("clients", 42, "{\"x\":1}", {.id = id});
    const auto ignore = prepareInsert(again, InsertMode::InsertOrIgnore);
    EXPECT_EQ(db.execute(ignore.statement), 0);
    EXPECT_EQ(all<PendingPushesTable>().first().payloadJson, "{}");

    PendingPushesCompanion upsert = again;
    upsert.retryCount = 5;
    const auto prepared = prepareInsert(upsert, InsertMode::InsertOrUpdate);
    // createdAt is absent from the companion, so it appears neither in the column list nor in the
    // SET part, and the existing row keeps its creation time. The conflict target is the id alone;
    // a clash on table and record under a different id would not be turned into an update.
    EXPECT_EQ(prepared.statement.sql,
              "INSERT INTO \"pending_pushes\" (\"id\", \"target_table_name\", \"record_id\", \"payload_json\", "
              "\"retry_count\") VALUES (?, ?, ?, ?, ?) ON CONFLICT(\"id\") DO UPDATE SET "
              "\"target_table_name\" = excluded.\"target_table_name\", \"record_id\" = excluded.\"record_id\", "
              "\"payload_json\" = excluded.\"payload_json\", \"retry_count\" = excluded.\"retry_count\"");
    EXPECT_EQ(db.execute(prepared.statement), 1);
    const PendingPush row = all<PendingPushesTable>().first();
    EXPECT_EQ(row.payloadJson, "{\"x\":1}");
    EXPECT_EQ(row.retryCount, 5);
    EXPECT_EQ(all<PendingPushesTable>().size(), 1);
}

TEST_F(QueueTablesTest, DeleteByCondition)
{
    const PendingDeletionsTable t;
    insert(PendingDeletionsCompanion::insert("DEMO", "clients", 1));
    insert(PendingDeletionsCompanion::insert("DEMO", "tickets", 2));
    insert(PendingDeletionsCompanion::insert("ACME", "clients", 3));
    // Each surviving row fails one half of the condition: record 2 has the right company but
    // another table, record 3 the right table but another company. Only record 1 meets both.
    const auto statement = buildDelete(PendingDeletionsTable::tableInfo(),
                                       t.companyCode.equals("DEMO") && t.targetTableName.isIn({"clients", "x"}));
    EXPECT_EQ(db.execute(statement), 1);
    QList<qint64> left;
    for (const auto &row : all<PendingDeletionsTable>()) {
        left.append(row.remoteRecordId);
    }
    EXPECT_EQ(left, (QList<qint64>{2, 3}));
}

} // namespace
