// The database object's lifecycle: lazy opening on the worker, creation and
// upgrade by user_version, the open hook's line, one worker per file shared
// by every opener, and statements never running on the UI thread.
#include "core/database/app_database.h"
#include "core/database/tables/registry.h"
#include "database_test_support.h"

#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

const QString kOpenLinePrefix = QStringLiteral("[AppDatabase] Database aperto dopo una migrazione");

class AppDatabaseTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("vantoro.sqlite")); }

    // Prepares a file at a given version, outside the database object.
    void writeFile(int version, bool withQueueTable = false)
    {
        SqliteConnection db;
        db.open(path());
        if (withQueueTable) {
            db.execute(PendingPushesTable::tableInfo().createTableSql());
            db.execute("INSERT INTO pending_pushes (target_table_name, record_id, payload_json) VALUES ('x', 1, '{}')");
        }
        db.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
    }

    static int userVersion(AppDatabase &db)
    {
        return int(
            std::get<qint64>(awaitTask(db.customSelect("PRAGMA user_version")).first().begin().value()));
    }

    QTemporaryDir dir;
};

TEST_F(AppDatabaseTest, NewFileGetsEveryDeclaredTableAndVersion38WithoutTheOpenLine)
{
    MessageCapture messages;
    StatementRecorder recorder;
    AppDatabase db(path());
    EXPECT_FALSE(QFile::exists(path())); // nothing opened before the first statement

    QStringList tables;
    for (const SqlRow &row : awaitTask(db.customSelect("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                       "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"))) {
        tables.append(std::get<QString>(row["name"]));
    }
    QStringList expected;
    for (const TableInfo *table : registeredTables()) {
        expected.append(table->entityName);
    }
    EXPECT_EQ(tables, expected);
    EXPECT_EQ(userVersion(db), 38);
    // Made in one transaction: one commit for tables, seeds and version.
    QStringList transactionControl;
    for (const auto &[thread, sql] : recorder.statements()) {
        if (sql == "BEGIN" || sql == "COMMIT") {
            transactionControl.append(sql);
        }
    }
    EXPECT_EQ(transactionControl, (QStringList{"BEGIN", "COMMIT"}));
    for (const auto &line : messages.lines()) {
        EXPECT_FALSE(line.startsWith(kOpenLinePrefix)) << line.toStdString();
    }
}

TEST_F(AppDatabaseTest, StoredVersionDecidesWhichCallbackRunsAndWhatIsPrinted)
{
    struct Case {
        std::optional<int> stored; // none: no file
        int creates;
        QList<std::pair<int, int>> upgrades;
        QString line;
    };
    const Case cases[] = {
        {std::nullopt, 1, {}, {}},
        {0, 1, {}, {}},
        {38, 0, {}, {}},
        {37, 0, {{37, 38}}, "[AppDatabase] Database aperto dopo una migrazione: schema 37 \u2192 38."},
        {40, 0, {{40, 38}}, "[AppDatabase] Database aperto dopo una migrazione: schema 40 \u2192 38."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored.value() : -1);
        QFile::remove(path());
        if (c.stored) {
            writeFile(*c.stored);
        }
        int creates = 0;
        QList<std::pair<int, int>> upgrades;
        OpeningSteps steps = AppDatabase::defaultOpeningSteps();
        steps.create = [&](SqliteConnection &connection) {
            ++creates;
            AppDatabase::_createDatabase(connection);
        };
        steps.upgrade = [&](SqliteConnection &connection, int from, int to) {
            upgrades.append({from, to});
            return AppDatabase::_upgradeDatabase(connection, from, to);
        };
        MessageCapture messages;
        {
            AppDatabase db(path(), steps);
            // The open hook was posted before the result of this statement.
            EXPECT_EQ(userVersion(db), 38);
        }
        EXPECT_EQ(creates, c.creates);
        EXPECT_EQ(upgrades, c.upgrades);
        QStringList openLines;
        for (const auto &line : messages.lines()) {
            if (line.startsWith(kOpenLinePrefix)) {
                openLines.append(line);
            }
        }
        EXPECT_EQ(openLines, c.line.isEmpty() ? QStringList() : QStringList{c.line});
    }
}

TEST_F(AppDatabaseTest, VersionZeroWithTablesIsCreatedAgainKeepingItsRows)
{
    writeFile(0, true);
    AppDatabase db(path());
    EXPECT_EQ(awaitTask(db.select(db.pendingPushes()).get()).size(), 1);
    EXPECT_EQ(userVersion(db), 38);
}

TEST_F(AppDatabaseTest, FailedOpeningFailsEveryStatementAndLeavesNoVersion)
{
    OpeningSteps steps = AppDatabase::defaultOpeningSteps();
    steps.create = [](SqliteConnection &connection) {
        AppDatabase::_createDatabase(connection);
        throw SqlError("seed failed");
    };
    {
        AppDatabase db(path(), steps);
        for (int i = 0; i < 2; ++i) {
            try {
                awaitTask(db.select(db.pendingPushes()).get());
                ADD_FAILURE() << "statement ran";
            } catch (const SqlError &e) {
                EXPECT_EQ(e.message(), "seed failed");
            }
        }
    }
    SqliteConnection file;
    file.open(path());
    EXPECT_EQ(file.query("PRAGMA user_version").first()["user_version"], SqlValue(qint64(0)));
    // Nothing half made stays behind.
    EXPECT_EQ(file.query("SELECT COUNT(*) AS n FROM sqlite_master").first()["n"], SqlValue(qint64(0)));
}

TEST_F(AppDatabaseTest, OpeningRunsOnceBeforeStatementsThatArriveTogether)
{
    int creates = 0;
    OpeningSteps steps = AppDatabase::defaultOpeningSteps();
    steps.create = [&](SqliteConnection &connection) {
        ++creates;
        AppDatabase::_createDatabase(connection);
    };
    AppDatabase db(path(), steps);
    std::vector<QCoro::Task<qint64>> inserts;
    for (int i = 0; i < 5; ++i) {
        inserts.push_back(db.insert(PendingPushesCompanion::insert("clients", i, "{}")));
    }
    for (auto &task : inserts) {
        EXPECT_GT(awaitTask(std::move(task)), 0);
    }
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(awaitTask(db.select(db.pendingPushes()).get()).size(), 5);
}

TEST_F(AppDatabaseTest, EveryStatementRunsOnTheWorkerThreads)
{
    StatementRecorder recorder;
    AppDatabase db(path());
    QThread *worker = db.workerThread();
    QThread *reader = db.readerThread();
    ASSERT_NE(worker, nullptr);
    ASSERT_NE(worker, QThread::currentThread());
    ASSERT_NE(reader, QThread::currentThread());
    ASSERT_NE(reader, worker);

    const PendingPushesTable t = db.pendingPushes();
    const qint64 id = awaitTask(db.insert(PendingPushesCompanion::insert("clients", 1, "{}")));
    PendingPushesCompanion change;
    change.retryCount = 1;
    awaitTask(db.update(change, t.id.equals(id)));
    StreamRecorder<QList<PendingPush>> watched(db.select(t).watch());
    ASSERT_TRUE(watched.waitForCount(1));
    awaitTask(db.batch([](Batch &b) { b.insert(PendingPushesCompanion::insert("tickets", 2, "{}")); }));
    awaitTask(db.transaction(
        [&](DatabaseOps &tx) -> QCoro::Task<void> { co_await tx.deleteWhere(t, t.id.equals(id)); }));
    awaitTask(db.customStatement("DELETE FROM pending_pushes"));

    const auto statements = recorder.statements();
    EXPECT_GT(statements.size(), 10);
    int reads = 0;
    for (const auto &[thread, sql] : statements) {
        // Writes on the worker; the watched query's reads on the reader.
        EXPECT_EQ(thread, sql.startsWith("SELECT \"pending_pushes\".") ? reader : worker) << sql.toStdString();
        reads += thread == reader ? 1 : 0;
    }
    EXPECT_GT(reads, 1);
    // SQLite's temporary files go to the system's temporary directory.
    ASSERT_NE(sqlite3_temp_directory, nullptr);
    EXPECT_EQ(QDir::fromNativeSeparators(QString::fromUtf8(sqlite3_temp_directory)), QDir::tempPath());
}

// The gate behind the test above: each connection runs statements only on
// the thread that opened it, so a statement that reaches either connection
// of the database from the UI thread ends the process instead of running.
TEST_F(AppDatabaseTest, StatementOnTheUiThreadEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::function<SqliteConnection *(SqliteConnection &)> leak = [](SqliteConnection &c) { return &c; };
    EXPECT_DEATH(
        {
            AppDatabase db(path());
            awaitTask(db.run<SqliteConnection *>(leak))->execute("DELETE FROM pending_pushes");
        },
        "statement run outside the connection's thread");
    EXPECT_DEATH(
        {
            AppDatabase db(path());
            awaitTask(db.customSelect("SELECT 1")); // opened: reads go to the reader
            awaitTask(db.read<SqliteConnection *>(leak))->query("SELECT COUNT(*) FROM pending_pushes");
        },
        "statement run outside the connection's thread");
}

TEST_F(AppDatabaseTest, OpenersOfOneFileShareOneWorker)
{
    auto first = std::make_unique<AppDatabase>(path());
    AppDatabase second(dir.filePath("vantoro.sqlite/../vantoro.sqlite"));
    AppDatabase other(dir.filePath("other.sqlite"));
    EXPECT_EQ(first->workerThread(), second.workerThread());
    EXPECT_NE(first->workerThread(), other.workerThread());

    // A write through one is seen, and watched, through the other.
    StreamRecorder<QList<PendingPush>> watched(second.select(second.pendingPushes()).watch());
    ASSERT_TRUE(watched.waitForCount(1));
    awaitTask(first->insert(PendingPushesCompanion::insert("clients", 1, "{}")));
    ASSERT_TRUE(watched.waitForCount(2));
    EXPECT_EQ(watched.values.last().size(), 1);

    // The worker outlives the first opener and serves the second.
    QThread *shared = first->workerThread();
    first.reset();
    EXPECT_TRUE(shared->isRunning());
    EXPECT_EQ(awaitTask(second.select(second.pendingPushes()).get()).size(), 1);
}

TEST_F(AppDatabaseTest, ClosedDatabaseRefusesStatements)
{
    AppDatabase db(path());
    awaitTask(db.insert(PendingPushesCompanion::insert("clients", 1, "{}")));
    db.close();
    EXPECT_TRUE(db.isClosed());
    EXPECT_THROW(awaitTask(db.select(db.pendingPushes()).get()), SqlError);
    EXPECT_THROW(awaitTask(db.insert(PendingPushesCompanion::insert("clients", 2, "{}"))), SqlError);
}

// Closing with statements in flight and without an event loop to deliver
// their results: the queued job still runs (nothing handed over is lost),
// the connection closes and the thread ends, and every call resumes at once,
// with its job's result or failing when its job never ran.
TEST_F(AppDatabaseTest, ClosingEndsTheWorkerAndEveryCallWithoutTheEventLoop)
{
    auto db = std::make_unique<AppDatabase>(path());
    const PendingPushesTable t = db->pendingPushes();
    awaitTask(db->insert(PendingPushesCompanion::insert("clients", 1, "{}"))); // opened
    // (Gone with the worker once nothing holds it; deleting a running thread aborts.)
    const QPointer<QThread> thread = db->workerThread();
    const auto ended = [](const QPointer<QThread> &t) { return !t || t->isFinished(); };

    // A transaction that holds the connection until the test lets it go.
    bool letGo = false;
    bool transactionWrote = false;
    auto transaction = db->transaction([&](DatabaseOps &tx) -> QCoro::Task<void> {
        co_await tx.insert(PendingPushesCompanion::insert("clients", 2, "{}"));
        transactionWrote = true;
        while (!letGo) {
            co_await tx.select(t).get();
        }
        co_await tx.insert(PendingPushesCompanion::insert("clients", 3, "{}"));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return transactionWrote; }));
    // Waits at the gate behind the transaction: its job never runs.
    auto waiting = db->insert(PendingPushesCompanion::insert("clients", 4, "{}"));
    letGo = true;

    // From here on no event loop runs until every task has ended.
    db->close();
    EXPECT_TRUE(ended(thread));
    ASSERT_TRUE(waiting.isReady());
    ASSERT_TRUE(transaction.isReady());
    try {
        awaitTask(std::move(waiting));
        ADD_FAILURE() << "a statement ran after closing";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.message(), "The database is closed");
    }
    EXPECT_THROW(awaitTask(std::move(transaction)), SqlError);

    // A statement in flight without anyone waiting for it: the job runs.
    auto reopened = std::make_unique<AppDatabase>(path());
    const QPointer<QThread> second = reopened->workerThread();
    auto inFlight = reopened->insert(PendingPushesCompanion::insert("clients", 5, "{}"));
    reopened.reset();
    EXPECT_TRUE(ended(second));
    ASSERT_TRUE(inFlight.isReady());
    EXPECT_GT(awaitTask(std::move(inFlight)), 0);

    // The rolled-back transaction left nothing; the lone insert stayed.
    AppDatabase check(path());
    QList<qint64> recordIds;
    for (const PendingPush &row : awaitTask(check.select(check.pendingPushes()).orderBy({t.recordId.asc()}).get())) {
        recordIds.append(row.recordId);
    }
    EXPECT_EQ(recordIds, (QList<qint64>{1, 5}));
}

TEST_F(AppDatabaseTest, OpenHookRunsOnceTheVersionIsWritten)
{
    writeFile(37);
    std::optional<qint64> versionSeenByTheHook;
    OpeningSteps steps = AppDatabase::defaultOpeningSteps();
    steps.opened = [&](int, int) {
        SqliteConnection file;
        file.open(path());
        versionSeenByTheHook = std::get<qint64>(file.query("PRAGMA user_version").first()["user_version"]);
    };
    AppDatabase db(path(), steps);
    awaitTask(db.customSelect("SELECT 1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return versionSeenByTheHook.has_value(); }));
    EXPECT_EQ(*versionSeenByTheHook, 38);
}

TEST(AppDatabasePathTest, DefaultFileIsVantoroSqliteInTheDocumentsFolder)
{
    const QFileInfo file(AppDatabase::defaultPath());
    EXPECT_EQ(file.fileName(), "vantoro.sqlite");
    EXPECT_EQ(file.dir().dirName(), "documents");
}

} // namespace
