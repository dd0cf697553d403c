// Typed operations through the database object: inserts with their id,
// insert-or-ignore, upsert by id, updates and deletes by condition, selects
// with order, limit, offset and joins, batches and transactions, the tenant
// write guard in front of every write, and failures that always travel
// through the returned task.
#include "database_test_support.h"

#include <QTimer>

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

class DatabaseOpsTest : public DatabaseFixture {
protected:
    void TearDown() override
    {
        TenantWriteGuard::setReadOnly(false);
    }

    qint64 queuePush(const QString &table, qint64 recordId)
    {
        return awaitTask(db.insert(PendingPushesCompanion::insert(table, recordId, "{}")));
    }
    QList<qint64> recordIds() { return recordIdsOf(awaitTask(db.select(t).orderBy({t.id.asc()}).get())); }
};

TEST_F(DatabaseOpsTest, InsertReturnsTheIdAndOptionalSinglesReadIt)
{
    const qint64 id = queuePush("clients", 42);
    const PendingPush row = awaitTask(db.select(t).where(t.id.equals(id)).getSingle());
    EXPECT_EQ(row.targetTableName, "clients");
    EXPECT_EQ(awaitTask(db.select(t).where(t.id.equals(id + 1)).getSingleOrNull()), std::nullopt);
    EXPECT_THROW(awaitTask(db.select(t).where(t.id.equals(id + 1)).getSingle()), SqlError);
    queuePush("tickets", 42);
    EXPECT_THROW(awaitTask(db.select(t).getSingleOrNull()), SqlError);
}

TEST_F(DatabaseOpsTest, RefusedInsertsReachTheCaller)
{
    queuePush("clients", 42);
    // Validation, before anything is sent.
    EXPECT_THROW(awaitTask(db.insert(PendingPushesCompanion())), InvalidDataException);
    // The unique key, from SQLite.
    try {
        queuePush("clients", 42);
        ADD_FAILURE() << "duplicate accepted";
    } catch (const SqliteException &e) {
        EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_UNIQUE);
    }
    EXPECT_EQ(recordIds(), (QList<qint64>{42}));
}

TEST_F(DatabaseOpsTest, InsertOrIgnoreAndInsertOrUpdateKeyedById)
{
    const qint64 id = queuePush("clients", 1);
    auto same = PendingPushesCompanion::insert("clients", 1, "{\"a\":1}", {.id = id, .retryCount = 4});
    awaitTask(db.insertOrIgnore(same));
    EXPECT_EQ(awaitTask(db.select(t).getSingle()).payloadJson, "{}");

    awaitTask(db.insertOrUpdate(same));
    const PendingPush updated = awaitTask(db.select(t).getSingle());
    EXPECT_EQ(updated.payloadJson, "{\"a\":1}");
    EXPECT_EQ(updated.retryCount, 4);

    // A new id inserts.
    awaitTask(db.insertOrUpdate(PendingPushesCompanion::insert("tickets", 2, "{}", {.id = id + 10})));
    EXPECT_EQ(recordIds(), (QList<qint64>{1, 2}));
}

TEST_F(DatabaseOpsTest, UpdateAndDeleteByCondition)
{
    for (qint64 i = 1; i <= 4; ++i) {
        queuePush(i % 2 ? "clients" : "tickets", i);
    }
    PendingPushesCompanion change;
    change.retryCount = 7;
    EXPECT_EQ(awaitTask(db.update(change, t.targetTableName.equals("clients"))), 2);
    EXPECT_EQ(awaitTask(db.select(t).where(t.retryCount.equals(7)).get()).size(), 2);
    EXPECT_EQ(awaitTask(db.update(PendingPushesCompanion(), t.recordId.equals(1))), 0);

    EXPECT_EQ(awaitTask(db.deleteWhere(t, t.targetTableName.equals("tickets") && t.recordId.isBiggerThan(2))),
              1);
    EXPECT_EQ(recordIds(), (QList<qint64>{1, 2, 3}));
}

TEST_F(DatabaseOpsTest, SelectOrdersLimitsAndOffsets)
{
    for (qint64 i : {5, 3, 9, 1, 7}) {
        queuePush("clients", i);
    }
    const auto page =
        awaitTask(db.select(t).where(t.recordId.isNotIn({9})).orderBy({t.recordId.desc()}).limit(2, 1).get());
    QList<qint64> ids;
    for (const auto &row : page) {
        ids.append(row.recordId);
    }
    EXPECT_EQ(ids, (QList<qint64>{5, 3}));
    // A value that looks like SQL stays a value.
    EXPECT_TRUE(awaitTask(db.select(t).where(t.targetTableName.equals("x' OR '1'='1")).get()).isEmpty());
}

TEST_F(DatabaseOpsTest, JoinsReadEachTableOfARow)
{
    const PendingDeletionsTable d = db.pendingDeletions();
    queuePush("clients", 1);
    queuePush("clients", 2);
    awaitTask(db.insert(PendingDeletionsCompanion::insert("DEMO", "clients", 2)));

    const auto results = awaitTask(db.select(t)
                                       .join({leftOuterJoin(d, d.remoteRecordId.equalsColumn(t.recordId))})
                                       .orderBy({t.recordId.asc()})
                                       .get());
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].read(t).recordId, 1);
    EXPECT_EQ(results[0].readOrNull(d), std::nullopt);
    ASSERT_TRUE(results[1].readOrNull(d).has_value());
    EXPECT_EQ(results[1].readOrNull(d)->companyCode, "DEMO");

    // The same table twice, under an alias.
    const PendingPushesTable other = t.createAlias("other");
    const auto pairs = awaitTask(db.select(t)
                                     .join({innerJoin(other, other.recordId.isBiggerThan(0) &&
                                                                 other.recordId.equalsColumn(t.recordId))})
                                     .where(t.recordId.equals(2))
                                     .get());
    ASSERT_EQ(pairs.size(), 1);
    EXPECT_EQ(pairs[0].read(other), pairs[0].read(t));
}

TEST_F(DatabaseOpsTest, BatchRunsAllOrNothing)
{
    awaitTask(db.batch([](Batch &b) {
        b.insertAll(QList<PendingPushesCompanion>{PendingPushesCompanion::insert("clients", 1, "{}"),
                                                  PendingPushesCompanion::insert("clients", 2, "{}")});
        b.insert(PendingDeletionsCompanion::insert("DEMO", "clients", 3));
    }));
    EXPECT_EQ(recordIds(), (QList<qint64>{1, 2}));

    // The duplicate fails the whole batch: the first insert is rolled back.
    EXPECT_THROW(awaitTask(db.batch([](Batch &b) {
                     b.insert(PendingPushesCompanion::insert("clients", 10, "{}"));
                     b.insert(PendingPushesCompanion::insert("clients", 1, "{}"));
                 })),
                 SqliteException);
    EXPECT_EQ(recordIds(), (QList<qint64>{1, 2}));

    // Inside a transaction a failing batch takes back its own writes only.
    awaitTask(db.transaction([&](DatabaseOps &tx) -> QCoro::Task<void> {
        co_await tx.insert(PendingPushesCompanion::insert("clients", 20, "{}"));
        try {
            co_await tx.batch([](Batch &b) {
                b.insert(PendingPushesCompanion::insert("clients", 30, "{}"));
                b.insert(PendingPushesCompanion::insert("clients", 1, "{}"));
            });
        } catch (const SqliteException &) {
        }
    }));
    EXPECT_EQ(recordIds(), (QList<qint64>{1, 2, 20}));
}

TEST_F(DatabaseOpsTest, TransactionCommitsOrRollsBack)
{
    const int committed = awaitTask(db.transaction([&](DatabaseOps &tx) -> QCoro::Task<int> {
        co_await tx.insert(PendingPushesCompanion::insert("clients", 1, "{}"));
        co_await tx.insert(PendingPushesCompanion::insert("clients", 2, "{}"));
        co_return int((co_await tx.select(t).get()).size());
    }));
    EXPECT_EQ(committed, 2);

    EXPECT_THROW(awaitTask(db.transaction([&](DatabaseOps &tx) -> QCoro::Task<void> {
                     co_await tx.insert(PendingPushesCompanion::insert("clients", 3, "{}"));
                     throw std::runtime_error("body failed");
                 })),
                 std::runtime_error);
    EXPECT_EQ(recordIds(), (QList<qint64>{1, 2}));
}

TEST_F(DatabaseOpsTest, StatementsFromOutsideWaitUntilTheTransactionEnds)
{
    queuePush("clients", 1); // opened
    bool outsideDone = false;
    QCoro::Task<qint64> outside;
    auto transaction = db.transaction([&](DatabaseOps &tx) -> QCoro::Task<void> {
        co_await tx.insert(PendingPushesCompanion::insert("clients", 2, "{}"));
        // Another caller writes while the transaction holds the connection.
        outside = db.insert(PendingPushesCompanion::insert("clients", 3, "{}"));
        co_await tx.select(t).get();
        outsideDone = outside.isReady();
        throw std::runtime_error("rolled back");
    });
    EXPECT_THROW(awaitTask(std::move(transaction)), std::runtime_error);
    EXPECT_FALSE(outsideDone);
    awaitTask(std::move(outside));
    // The rollback took the transaction's row, not the one that waited.
    EXPECT_EQ(recordIds(), (QList<qint64>{1, 3}));
}

// A statement reads the caller's row where the caller keeps it only while the
// caller waits for the outcome. A statement that waits (behind a slow one, or
// at a transaction's gate) takes a copy before the caller goes on, so the
// caller may let go of its row at once; a row whose memory is then reused
// must not reach the file.
TEST_F(DatabaseOpsTest, RowsOfStatementsThatWaitAreCopiedBeforeTheCallerGoesOn)
{
    queuePush("clients", 1); // opened
    const auto slowStatement = [this] {
        return db.run<void>(
            [](SqliteConnection &) { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
    };
    std::vector<std::unique_ptr<PendingPushesCompanion>> reused;
    const auto given = [&reused](const PendingPushesCompanion &row, auto call) {
        auto kept = std::make_unique<PendingPushesCompanion>(row);
        auto task = call(*kept);
        kept.reset();
        reused.push_back(
            std::make_unique<PendingPushesCompanion>(PendingPushesCompanion::insert("reused", 99, "{}")));
        return task;
    };
    const auto insert = [this](const PendingPushesCompanion &row) { return db.insert(row); };

    auto slow = slowStatement();
    std::vector<QCoro::Task<qint64>> inserts;
    for (qint64 record = 2; record <= 4; ++record) {
        inserts.push_back(
            given(PendingPushesCompanion::insert("tickets", record, QStringLiteral("{\"n\":%1}").arg(record)),
                  insert));
    }
    PendingPushesCompanion payload;
    payload.payloadJson = QStringLiteral("{\"n\":\"updated\"}");
    auto update = given(
        payload, [this](const PendingPushesCompanion &row) { return db.update(row, t.recordId.equals(2)); });
    // At the gate of a transaction that holds the connection.
    QCoro::Task<qint64> atTheGate;
    awaitTask(db.transaction([&](DatabaseOps &tx) -> QCoro::Task<void> {
        co_await tx.insert(PendingPushesCompanion::insert("clients", 5, "{}"));
        atTheGate = given(PendingPushesCompanion::insert("tickets", 6, "{}"), insert);
        co_await tx.select(t).get();
        EXPECT_FALSE(atTheGate.isReady());
    }));
    awaitTask(std::move(slow));
    for (auto &task : inserts) {
        awaitTask(std::move(task));
    }
    EXPECT_EQ(awaitTask(std::move(update)), 1);
    awaitTask(std::move(atTheGate));

    const QList<PendingPush> rows = awaitTask(db.select(t).orderBy({t.recordId.asc()}).get());
    QStringList stored;
    for (const PendingPush &row : rows) {
        stored.append(
            QStringLiteral("%1 %2 %3").arg(row.targetTableName).arg(row.recordId).arg(row.payloadJson));
    }
    EXPECT_EQ(stored, (QStringList{"clients 1 {}", "tickets 2 {\"n\":\"updated\"}", "tickets 3 {\"n\":3}",
                                   "tickets 4 {\"n\":4}", "clients 5 {}", "tickets 6 {}"}));
}

// Outcomes of short statements are taken without a round through the event
// loop, but a body that awaits statement after statement still lets the loop
// run (a timer queued before it fires while it goes on): the UI never freezes
// for the length of a long transaction.
TEST_F(DatabaseOpsTest, AwaitedStatementsInARowLetTheEventLoopRun)
{
    queuePush("clients", 1); // opened
    bool ticked = false;
    QTimer::singleShot(0, [&ticked] { ticked = true; });
    const int statements = awaitTask(db.transaction([&](DatabaseOps &tx) -> QCoro::Task<int> {
        int count = 0;
        // Far more than one frame's worth of statements, on any machine.
        while (!ticked && count < 200000) {
            co_await tx.select(t).where(t.id.equals(1)).get();
            ++count;
        }
        co_return count;
    }));
    EXPECT_TRUE(ticked);
    EXPECT_LT(statements, 200000);
}

// Reads outside transactions run on their own connection and thread: they see
// every write called before them, and the committed state while another
// caller's transaction is in progress, without waiting for it.
TEST_F(DatabaseOpsTest, ReadsSeeEarlierWritesAndDoNotWaitForATransaction)
{
    queuePush("clients", 1);
    auto notAwaited = db.insert(PendingPushesCompanion::insert("clients", 2, "{}"));
    EXPECT_EQ(recordIds(), (QList<qint64>{1, 2}));
    awaitTask(std::move(notAwaited));

    bool wrote = false;
    bool letGo = false;
    auto transaction = db.transaction([&](DatabaseOps &tx) -> QCoro::Task<void> {
        co_await tx.insert(PendingPushesCompanion::insert("clients", 3, "{}"));
        wrote = true;
        while (!letGo) {
            co_await tx.select(t).get();
        }
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return wrote; }));
    EXPECT_EQ(recordIds(), (QList<qint64>{1, 2}));
    StreamRecorder<QList<PendingPush>> watched(db.select(t).orderBy({t.recordId.asc()}).watch());
    ASSERT_TRUE(watched.waitForCount(1));
    EXPECT_EQ(recordIdsOf(watched.values.last()), (QList<qint64>{1, 2}));
    EXPECT_FALSE(transaction.isReady());

    letGo = true;
    awaitTask(std::move(transaction));
    ASSERT_TRUE(watched.waitForCount(2));
    EXPECT_EQ(recordIdsOf(watched.values.last()), (QList<qint64>{1, 2, 3}));
}

TEST_F(DatabaseOpsTest, GuardRefusesWritesBeforeTheyRun)
{
    awaitTask(db.customStatement("CREATE TABLE things (id INTEGER PRIMARY KEY, name TEXT)"));
    TenantWriteGuard::setReadOnly(true);
    StatementRecorder recorder;

    EXPECT_THROW(awaitTask(db.customStatement("INSERT INTO things (name) VALUES ('a')")), ReadOnlyTenantException);
    // A batch is checked whole: the queue insert before the refused update does not run either.
    EXPECT_THROW(awaitTask(db.batch([](Batch &b) {
                     b.insert(PendingPushesCompanion::insert("clients", 1, "{}"));
                     b.customStatement("UPDATE things SET name = 'b'");
                 })),
                 ReadOnlyTenantException);
    EXPECT_TRUE(recorder.statements().isEmpty());

    // Queue tables and reads pass.
    queuePush("clients", 2);
    EXPECT_TRUE(awaitTask(db.customSelect("SELECT * FROM things")).isEmpty());
    EXPECT_EQ(recordIds(), (QList<qint64>{2}));
}

// A sync's writes go through its own handle of the database and pass while
// the company is read-only; a write made through the database itself (a
// screen's) while the sync waits is refused as at any other time.
TEST_F(DatabaseOpsTest, OnlyTheSyncsOwnWritesPassWhileItRuns)
{
    awaitTask(db.customStatement("CREATE TABLE things (id INTEGER PRIMARY KEY, name TEXT)"));
    TenantWriteGuard::setReadOnly(true);
    // (Texts built outside the coroutine: GCC 12 cannot take string literals
    // as arguments inside one.)
    const QString syncInsert = QStringLiteral("INSERT INTO things (name) VALUES ('sync')");
    const QString syncInTransaction =
        QStringLiteral("INSERT INTO things (name) VALUES ('sync in transaction')");
    const QString probe = QStringLiteral("SELECT 1");
    const ClientsCompanion fromServer = ClientsCompanion::insert(QStringLiteral("Dal server"));
    bool waiting = false;
    bool letGo = false;
    const std::shared_ptr<AppDatabase> writer = db.syncWriter();
    // (The body outlives its task's suspensions: the task refers to it.)
    const auto body = [&]() -> QCoro::Task<void> {
        co_await writer->customStatement(syncInsert);
        co_await writer->transaction(
            [&](DatabaseOps &tx) -> QCoro::Task<void> { co_await tx.customStatement(syncInTransaction); });
        waiting = true;
        // Waits as a sync waits on the network.
        while (!letGo) {
            co_await writer->customSelect(probe);
        }
        co_await writer->insert(fromServer);
    };
    auto sync = body();
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting; }));
    EXPECT_THROW(awaitTask(db.customStatement("INSERT INTO things (name) VALUES ('screen')")),
                 ReadOnlyTenantException);
    EXPECT_THROW(awaitTask(db.insert(ClientsCompanion::insert(QStringLiteral("Dallo schermo")))),
                 ReadOnlyTenantException);
    EXPECT_THROW(awaitTask(db.transaction([](DatabaseOps &tx) {
                     return tx.customStatement(QStringLiteral("DELETE FROM things"));
                 })),
                 ReadOnlyTenantException);
    letGo = true;
    awaitTask(std::move(sync));

    QStringList names;
    for (const SqlRow &row : awaitTask(db.customSelect("SELECT name FROM things ORDER BY id"))) {
        names.append(std::get<QString>(row.value(QStringLiteral("name"))));
    }
    EXPECT_EQ(names, (QStringList{"sync", "sync in transaction"}));
    const auto clients =
        awaitTask(db.select(db.clients()).where(db.clients().name.like(QStringLiteral("Dal%"))).get());
    ASSERT_EQ(clients.size(), 1);
    EXPECT_EQ(clients.first().name, QStringLiteral("Dal server"));
    EXPECT_THROW(awaitTask(db.customStatement("UPDATE things SET name = 'after'")), ReadOnlyTenantException);
}

TEST_F(DatabaseOpsTest, GuardRefusesEveryTypedWriteToCompanyData)
{
    const ClientsTable c = db.clients();
    const qint64 id = awaitTask(db.insert(ClientsCompanion::insert("Rossi")));
    ClientsCompanion rename;
    rename.name = QStringLiteral("Bianchi");
    TenantWriteGuard::setReadOnly(true);
    struct Case {
        const char *name;
        std::function<QCoro::Task<void>()> write;
    };
    const auto ignore = [](auto task) -> QCoro::Task<void> { co_await std::move(task); };
    const Case cases[] = {
        {"insert", [&] { return ignore(db.insert(ClientsCompanion::insert("Verdi"))); }},
        {"insert or ignore", [&] { return ignore(db.insertOrIgnore(ClientsCompanion::insert("Verdi"))); }},
        {"insert or update", [&] { return ignore(db.insertOrUpdate(ClientsCompanion::insert("Verdi", {.id = id}))); }},
        {"update", [&] { return ignore(db.update(rename, c.id.equals(id))); }},
        {"delete", [&] { return ignore(db.deleteWhere(c, c.id.equals(id))); }},
        {"batch", [&] { return db.batch([&](Batch &b) { b.update(rename, c.id.equals(id)); }); }},
        {"in a transaction",
         [&] {
             return db.transaction([&](DatabaseOps &tx) -> QCoro::Task<void> { co_await tx.update(rename, c.id.equals(id)); });
         }},
    };
    for (const auto &write : cases) {
        SCOPED_TRACE(write.name);
        EXPECT_THROW(awaitTask(write.write()), ReadOnlyTenantException);
    }
    TenantWriteGuard::setReadOnly(false);
    const QList<Client> rows = awaitTask(db.select(c).where(c.name.isIn({"Rossi", "Bianchi", "Verdi"})).get());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().name, "Rossi");
}

TEST_F(DatabaseOpsTest, MalformedStoredNumberFailsTheReadThroughTheTask)
{
    awaitTask(db.customStatement(
        "INSERT INTO pending_pushes (target_table_name, record_id, payload_json) VALUES ('clients', 1e300, '{}')"));
    EXPECT_THROW(awaitTask(db.select(t).get()), DataReadException);
}

// Every failure reaches the caller through the task: starting a call never
// throws, whatever goes wrong with it.
TEST_F(DatabaseOpsTest, NoCallThrowsWhereItIsMade)
{
    awaitTask(db.customStatement("CREATE TABLE things (id INTEGER PRIMARY KEY, name TEXT)"));
    AppDatabase closed(dir.filePath("closed.sqlite"));
    closed.close();
    const PendingPushesTable ct = closed.pendingPushes();

    PendingPushesCompanion invalid;
    invalid.targetTableName = QString(); // required columns missing on insert
    PendingPushesCompanion nullTable;
    nullTable.retryCount = 1;
    CompanyLicensesCompanion codeless;
    codeless.companyCode = QString(); // shorter than its minimum
    enum class Error { Invalid, ReadOnly, Sql, Builder };
    struct Case {
        const char *name;
        bool readOnly;
        std::function<QCoro::Task<void>()> call;
        Error error;
    };
    const auto ignore = [](auto task) -> QCoro::Task<void> { co_await std::move(task); };
    const Case cases[] = {
        {"invalid insert", false, [&] { return ignore(db.insert(invalid)); }, Error::Invalid},
        {"invalid update", false, [&] { return ignore(db.update(codeless, db.companyLicenses().id.equals(1))); },
         Error::Invalid},
        {"invalid batch insert", false, [&] { return db.batch([&](Batch &b) { b.insert(invalid); }); },
         Error::Invalid},
        {"failing batch builder", false,
         [&] { return db.batch([](Batch &) { throw std::runtime_error("builder failed"); }); }, Error::Builder},
        {"refused insert", true, [&] { return ignore(db.insert(ClientsCompanion::insert("Verdi"))); }, Error::ReadOnly},
        {"refused raw statement", true, [&] { return ignore(db.customStatement("DELETE FROM things")); },
         Error::ReadOnly},
        {"refused batch", true,
         [&] { return db.batch([](Batch &b) { b.customStatement("DELETE FROM things"); }); }, Error::ReadOnly},
        {"bad raw statement", false, [&] { return ignore(db.customStatement("DELETE FROM nowhere")); }, Error::Sql},
        {"insert on a closed database", false, [&] { return ignore(closed.insert(PendingPushesCompanion::insert("c", 1, "{}"))); },
         Error::Sql},
        {"update on a closed database", false, [&] { return ignore(closed.update(nullTable, ct.id.equals(1))); },
         Error::Sql},
        {"delete on a closed database", false, [&] { return ignore(closed.deleteWhere(ct, ct.id.equals(1))); },
         Error::Sql},
        {"raw statement on a closed database", false, [&] { return ignore(closed.customStatement("SELECT 1")); },
         Error::Sql},
        {"select on a closed database", false, [&] { return ignore(closed.select(ct).get()); }, Error::Sql},
        {"batch on a closed database", false, [&] { return closed.batch([](Batch &) {}); }, Error::Sql},
        {"transaction on a closed database", false,
         [&] { return closed.transaction([](DatabaseOps &) -> QCoro::Task<void> { co_return; }); }, Error::Sql},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TenantWriteGuard::setReadOnly(c.readOnly);
        std::optional<QCoro::Task<void>> task;
        EXPECT_NO_THROW(task.emplace(c.call()));
        TenantWriteGuard::setReadOnly(false);
        ASSERT_TRUE(task.has_value());
        try {
            awaitTask(std::move(*task));
            ADD_FAILURE() << "no error";
        } catch (const InvalidDataException &) {
            EXPECT_EQ(c.error, Error::Invalid);
        } catch (const ReadOnlyTenantException &) {
            EXPECT_EQ(c.error, Error::ReadOnly);
        } catch (const SqlError &) {
            EXPECT_EQ(c.error, Error::Sql);
        } catch (const std::runtime_error &) {
            EXPECT_EQ(c.error, Error::Builder);
        }
    }
}

} // namespace
