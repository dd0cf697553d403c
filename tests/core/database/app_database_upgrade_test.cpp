// Older files through the real opening of AppDatabase: the upgrade with the
// real seed steps, the open hook's line, a file of a later release, and a
// failing step whose file opens at the last completed version and finishes
// at the next opening.
#include "core/database/app_database.h"
#include "core/database/schema_upgrade.h"
#include "core/database/tables/registry.h"
#include "database_test_support.h"
#include "legacy_schema_fixture.h"

#include <QTemporaryDir>

#include <stdexcept>

using namespace legacy_fixture;

namespace {

// The tests share one flow: writeFile puts an old database at path(), open() runs the real
// AppDatabase opening on it and returns the captured log lines, and value() or a separate
// SqliteConnection then inspects the result. The helpers keep their connections and databases in
// local scopes, so none of these objects is still alive when the next helper works on the same
// file.
class AppDatabaseUpgradeTest : public ::testing::Test {
protected:
    QString path(const QString &name = QStringLiteral("vantoro.sqlite")) const { return dir.filePath(name); }

    // A file as schema `version` wrote it, with rows in every table.
    QMap<QString, QList<SqlColumns>> writeFile(int version)
    {
        // The returned rows are what the tests later hand to missingOrChangedRows, so they must be
        // kept from before the upgrade.
        SqliteConnection file;
        file.open(path());
        createSchema(file, version);
        return insertRows(file, version);
    }

    // Opens the file through AppDatabase and waits for the opening.
    QStringList open()
    {
        // Declared outside the block of the database, so it captures from before the opening until
        // after close().
        MessageCapture messages;
        {
            AppDatabase db(path());
            awaitTask(db.customSelect(QStringLiteral("SELECT 1")));
            db.close();
        }
        // The open hook's line is posted to the UI thread; the callers check
        // whether it came.
        (void)QTest::qWaitFor(
            [&] { return !linesWith(messages.lines(), QStringLiteral("Database aperto")).isEmpty(); }, 200);
        // The result of the wait is ignored: if the line has not come within 200 ms, the list is
        // returned without it and the caller's comparison fails.
        return messages.lines();
    }

    // Reads a single value through a connection of its own, past AppDatabase. Without a row it
    // gives a default SqlValue. Pass queries with one column, since just one entry of the first
    // row is read.
    SqlValue value(const QString &sql)
    {
        SqliteConnection file;
        file.open(path());
        const auto rows = file.query(sql);
        return rows.isEmpty() ? SqlValue() : *rows.first().cbegin();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(AppDatabaseUpgradeTest, OlderFilesOpenAtTheCurrentSchemaWithTheirRowsAndTheSeeds)
{
    // A fresh file's shape, for comparison.
    {
        AppDatabase fresh(path(QStringLiteral("fresh.sqlite")));
        awaitTask(fresh.customSelect(QStringLiteral("SELECT 1")));
        fresh.close();
    }
    // What the seed steps of the later versions add to the sample company
    // (the fixture's own rows have the ids 1000 and 1001).
    const struct {
        // Schema version the file is written with; the other fields are the rows expected on top
        // of the fixture's. A file from 1 gains 20 articles, 18 of them with a target, while one
        // from 4 gains 10 and 8: the difference of 10 articles all have a target. From 11 on
        // nothing is added.
        int from;
        qint64 articles;
        qint64 articlesWithTarget;
        qint64 technicians;
    } cases[] = {
        {1, 20, 18, 3}, {4, 10, 8, 3}, {11, 0, 0, 0}, {15, 0, 0, 0}, {18, 0, 0, 0}, {20, 0, 0, 0},
        {21, 0, 0, 0},  {27, 0, 0, 0}, {28, 0, 0, 0}, {36, 0, 0, 0}, {37, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        // All rounds reuse one path, so the previous round's upgraded file must go first. The
        // fresh file has another name and stays for comparison.
        QFile::remove(path());
        const auto rows = writeFile(c.from);

        const QStringList lines = open();

        EXPECT_TRUE(linesWith(lines, QStringLiteral("✗")).isEmpty()) << lines.join('\n').toStdString();
        // Comparing the whole list also checks that the line comes exactly once.
        EXPECT_EQ(linesWith(lines, QStringLiteral("Database aperto")),
                  QStringList{QStringLiteral(
                                  "[AppDatabase] Database aperto dopo una migrazione: schema %1 \u2192 38.")
                                  .arg(c.from)});
        SqliteConnection upgraded;
        upgraded.open(path());
        SqliteConnection fresh;
        fresh.open(path(QStringLiteral("fresh.sqlite")));
        EXPECT_EQ(schemaDifferences(upgraded, fresh), QStringList());
        EXPECT_EQ(missingOrChangedRows(upgraded, rows), QStringList());
        EXPECT_EQ(upgraded.query("PRAGMA user_version").first()["user_version"], SqlValue(qint64(38)));
        // Appends its condition with AND, so a statement passed here must already end in a WHERE
        // clause.
        const auto count = [&](const char *sql) {
            return upgraded.query(QString::fromLatin1(sql) + QStringLiteral(" AND id NOT IN (1000, 1001)"))
                .first()
                .cbegin()
                .value();
        };
        EXPECT_EQ(count("SELECT COUNT(*) FROM article_catalog_items WHERE company_code = 'DEMO'"),
                  SqlValue(c.articles));
        EXPECT_EQ(count("SELECT COUNT(*) FROM article_catalog_items WHERE company_code = 'DEMO' AND "
                        "target_activity_type IS NOT NULL"),
                  SqlValue(c.articlesWithTarget));
        // Each seeded article is matched by one stock row of 5000, hence the same expected number:
        // 20 for a file from 1.
        EXPECT_EQ(count("SELECT COUNT(*) FROM warehouse_stock_items WHERE company_code = 'DEMO' AND "
                        "quantity_on_hand = 5000.0"),
                  SqlValue(c.articles));
        EXPECT_EQ(count("SELECT COUNT(*) FROM technicians WHERE company_code = 'DEMO'"),
                  SqlValue(c.technicians));
    }
}

TEST_F(AppDatabaseUpgradeTest, AFileOfALaterReleaseOpensAsTheCurrentSchema)
{
    {
        SqliteConnection file;
        file.open(path());
        createCurrentSchema(file);
        // Only the version number is raised above 38; the tables are those of the current schema.
        file.execute(QStringLiteral("PRAGMA user_version = 40"));
    }
    const QStringList lines = open();
    // Filtering by the prefix alone means that a failure line with it would break the comparison
    // too.
    EXPECT_EQ(linesWith(lines, QStringLiteral("[AppDatabase]")),
              QStringList{
                  QStringLiteral("[AppDatabase] Database aperto dopo una migrazione: schema 40 \u2192 38.")});
    EXPECT_EQ(value(QStringLiteral("PRAGMA user_version")), SqlValue(qint64(38)));
    // The table started empty, so a zero shows that the opening added no sample articles.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM article_catalog_items")), SqlValue(qint64(0)));
}

TEST_F(AppDatabaseUpgradeTest, AFailedStepOpensAtTheLastCompletedVersionAndTheNextOpeningFinishes)
{
    const auto rows = writeFile(15);
    {
        // The hook is static, not tied to one database, so it has to be set before the opening and
        // cleared before the next one. Throwing at 21 leaves 20 as the last completed version of
        // the run from 15.
        SchemaUpgrade::setStepHookForTesting([](int version) {
            if (version == 21) {
                throw std::runtime_error("disco pieno");
            }
        });
        QStringList lines;
        {
            MessageCapture messages;
            AppDatabase db(path());
            // The database serves statements after the failed step; its queues
            // are readable through the typed tables.
            EXPECT_EQ(awaitTask(db.select(db.pendingUploads()).get()).size(), 2);
            EXPECT_EQ(awaitTask(db.select(db.pendingDeletions()).get()).size(), 2);
            EXPECT_EQ(awaitTask(db.select(db.pendingPushes()).get()).size(), 0);
            // This row is written while the file stands at version 20; it is looked up again after
            // the second opening.
            awaitTask(db.insert(
                PendingPushesCompanion::insert(QStringLiteral("clients"), 42, QStringLiteral("{}"))));
            (void)QTest::qWaitFor(
                [&] { return !linesWith(messages.lines(), QStringLiteral("Database aperto")).isEmpty(); },
                200);
            db.close();
            lines = messages.lines();
        }
        // With the hook still set, the second opening would meet the same exception at step 21.
        SchemaUpgrade::setStepHookForTesting({});

        EXPECT_EQ(linesWith(lines, QStringLiteral("✗")),
                  QStringList{QStringLiteral(
                      "[AppDatabase] ✗ Migrazione incrementale da schema 15 a 38 fallita: disco pieno")});
        EXPECT_EQ(linesWith(lines, QStringLiteral("rete di sicurezza")).size(), 1);
        EXPECT_EQ(linesWith(lines, QStringLiteral("[AppDatabase] stack trace migrazione")).size(), 1);
        EXPECT_EQ(linesWith(lines, QStringLiteral("Database aperto")),
                  QStringList{QStringLiteral(
                      "[AppDatabase] Database aperto dopo una migrazione: schema 15 \u2192 20.")});
        // The stored number decides where the next opening starts: from 20, not again from 15.
        EXPECT_EQ(value(QStringLiteral("PRAGMA user_version")), SqlValue(qint64(20)));
    }

    const QStringList lines = open();
    EXPECT_TRUE(linesWith(lines, QStringLiteral("✗")).isEmpty()) << lines.join('\n').toStdString();
    EXPECT_EQ(linesWith(lines, QStringLiteral("Database aperto")),
              QStringList{
                  QStringLiteral("[AppDatabase] Database aperto dopo una migrazione: schema 20 \u2192 38.")});
    EXPECT_EQ(value(QStringLiteral("PRAGMA user_version")), SqlValue(qint64(38)));
    // The row inserted between the two openings has survived the remaining steps.
    EXPECT_EQ(value(QStringLiteral("SELECT record_id FROM pending_pushes")), SqlValue(qint64(42)));
    SqliteConnection file;
    file.open(path());
    // Compares with the rows written at version 15, so it covers both the interrupted and the
    // finishing run.
    EXPECT_EQ(missingOrChangedRows(file, rows), QStringList());
    EXPECT_TRUE(
        file.query(QStringLiteral("SELECT 1 FROM pragma_table_info('warehouse_movements') WHERE name = "
                                  "'company_code'"))
            .size() == 1);
}
