// The one local database of the process: the file "vantoro.sqlite" in the
// application documents directory, schema version 38, one accessor per
// table, and every operation of DatabaseOps.
//
// Nothing is opened by the constructor. The first statement opens the file
// on the database worker, before anything else runs there: a file without a
// version is created in one transaction (every declared table, in registry
// order, then the seed steps, then the version), a file of another version
// is upgraded step by step, then the open hook runs. These opening
// statements do not pass the tenant write guard. No PRAGMA is issued on
// open, so foreign keys stay unenforced.
#pragma once

#include "core/database/database_ops.h"
#include "core/database/schema_upgrade_steps.h"
#include "core/database/tables/database_tables.h"

class AppDatabase : public DatabaseOps, public DatabaseTables {
public:
    // The version the last upgrade step brings a file to.
    static constexpr int schemaVersion = currentSchemaVersion;

    // The database in the application documents directory.
    AppDatabase();
    // The database at path (tests; ":memory:" for a private in-memory one).
    explicit AppDatabase(const QString &path);
    // As above with other opening steps (tests).
    AppDatabase(const QString &path, OpeningSteps steps);
    ~AppDatabase();

    // "<application documents directory>/vantoro.sqlite".
    static QString defaultPath();
    static OpeningSteps defaultOpeningSteps();

    // A handle on this database whose writes are a sync's own: they pass
    // the tenant write guard while the company is read-only, which no other
    // write does (tenant_write_guard.h). Only the sync holds one, for its
    // run. It shares this database's worker without being an opener of its
    // own: once the last opener closes, its statements fail too.
    std::shared_ptr<AppDatabase> syncWriter() const;

    // Later statements fail; the worker stops when no other opener holds it.
    void close();
    bool isClosed() const { return !worker(); }
    // The worker thread every write of this database runs on, and the one
    // its reads outside transactions run on (the same for a private
    // in-memory database).
    QThread *workerThread() const;
    QThread *readerThread() const;

    // ---- opening steps; they run on the worker thread with its connection

    // Create callback: every declared table, in registry order
    // (CREATE TABLE IF NOT EXISTS), then _seedNewDatabase.
    static void _createDatabase(SqliteConnection &db);
    // Seed steps of a new file, after its tables exist.
    static void _seedNewDatabase(SqliteConnection &db);
    // Upgrade callback of a file whose version is not the current one: the
    // steps after `from`, each in its own transaction; a failing step is
    // rolled back and logged, the queue tables are kept usable, and the
    // version of the last completed step is returned (see SchemaUpgrade).
    static int _upgradeDatabase(SqliteConnection &db, int from, int to);
    // The upgrade steps from version `from` on; throws on the first failing
    // step, after rolling it back.
    static void _runIncrementalMigrations(SqliteConnection &db, int from);
    // Open hook (UI thread): reports an opening that changed the version.
    static void _onOpened(int before, int now);

private:
    struct SyncHandle {};
    AppDatabase(const AppDatabase &database, SyncHandle);
};
