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

TEST_F(AppDatabaseTest, EveryStatementRunsOnTheWorkerThread)
{
    StatementRecorder recorder;
    AppDatabase db(path());
    QThread *worker = db.workerThread();
    ASSERT_NE(worker, nullptr);
    ASSERT_NE(worker, QThread::currentThread());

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
    awaitTask(db.customStatement("DELETE FROM pending_pushes", {}, {"pending_pushes"}));

    const auto statements = recorder.statements();
    EXPECT_GT(statements.size(), 10);
    for (const auto &[thread, sql] : statements) {
        EXPECT_EQ(thread, worker) << sql.toStdString();
    }
    // SQLite's temporary files go to the system's temporary directory.
    ASSERT_NE(sqlite3_temp_directory, nullptr);
    EXPECT_EQ(QDir::fromNativeSeparators(QString::fromUtf8(sqlite3_temp_directory)), QDir::tempPath());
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

TEST(AppDatabasePathTest, DefaultFileIsVantoroSqliteInTheDocumentsFolder)
{
    const QFileInfo file(AppDatabase::defaultPath());
    EXPECT_EQ(file.fileName(), "vantoro.sqlite");
    EXPECT_EQ(file.dir().dirName(), "documents");
}

} // namespace
