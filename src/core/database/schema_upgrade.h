// Brings a database file written by an older release to the current schema
// version, keeping every row. Runs the step list of schema_upgrade_steps.h
// on an open connection, each step in its own transaction; a failing step is
// rolled back whole, logged, and retried at the next open, since the file's
// user_version names the last step that completed.
//
// Used only while the database opens, on the thread that owns the
// connection (the database worker); the statements bypass the tenant write
// guard. Not the create path of a new file, and not the open hook.
#pragma once

#include "core/database/schema_upgrade_steps.h"
#include "core/database/sql/sql_value.h"
#include "core/database/sql/table_info.h"

#include <QString>
#include <QStringList>

#include <functional>

class SqliteConnection;

class SchemaUpgrade {
public:
    // Prints one diagnostic text (possibly several lines) through the debug
    // print hook that the diagnostic log copies.
    using Print = std::function<void(const QString &text)>;
    // Runs one seed step on the same connection, synchronously.
    using SeedRunner = std::function<void(UpgradeWork seed)>;
    // Finds the current description of a table by its SQL name.
    using TableLookup = std::function<const TableInfo *(const QString &name)>;

    SchemaUpgrade(SqliteConnection &connection, Print print, SeedRunner seeds, TableLookup tables);

    struct Outcome {
        // The version now stored in user_version.
        int version = 0;
        bool failed = false;
        // The step that failed and was rolled back; 0 when none did.
        int failedStep = 0;
    };

    // The upgrade callback: runs the steps after `from`, catches a failing
    // step, applies the safety net to the queue tables and leaves
    // user_version at the last completed step. A file whose version is above
    // `to` runs no step and is set to `to`. Never throws for a failing step.
    Outcome upgrade(int from, int to);

    // Runs every step N with from < N, ascending; each in its own
    // transaction that also writes user_version = N. Throws on the first
    // failure, after rolling that step back.
    void _runIncrementalMigrations(int from);

    void _createTableIfMissing(const TableInfo &table);
    bool _tableAlreadyExists(const QString &name);
    // True when the column was added now.
    bool _addColumnIfMissing(const TableInfo &table, const ColumnInfo &column);
    bool _columnAlreadyExists(const QString &table, const QString &column);
    void _renameLegacyArticleCategorySlug(const QString &oldValue, const QString &newValue);

    // A column that a rebuild adds, with the SQL expression that computes its
    // value from the old row (the old table is named by its own name).
    struct ComputedColumn {
        QString column;
        QString expression;
    };
    // Brings an existing table to its current description keeping its rows:
    // new table, copy, drop, rename, and the table's indexes and triggers
    // again, all or nothing. Columns that the old table lacks and that have
    // no expression take their defaults.
    void rebuildTable(const TableInfo &table, const QList<ComputedColumn> &newColumns = {});

    // Test hook, process-wide: called inside each step's transaction after the
    // step's work and before it commits; throwing from it fails that step.
    using StepHook = std::function<void(int version)>;
    static void setStepHookForTesting(StepHook hook);

private:
    class TraceFrame;

    void runStep(const UpgradeStep &step);
    void runWork(UpgradeWork work);
    void runSeed(UpgradeWork seed);
    void addColumnsForSeed(UpgradeWork seed);
    void addMovementCompanyCode();
    void rebuildCatalogAndStock();
    struct DuplicateGroup;
    QList<DuplicateGroup> duplicateGroups(const QString &table, const QString &keyColumn);
    void deleteOthers(const QString &table, const QString &keyColumn, const DuplicateGroup &group);
    void mergeDuplicateArticles();
    void mergeDuplicateStockRows();
    void fillCompanyFromClient(const QString &table, const QString &column);
    // Re-creates a missing or unusable queue table; returns what it did, or
    // an empty text when the table was usable.
    QString repairQueueTable(const QString &name);
    QStringList applySafetyNet();

    const TableInfo &table(const QString &name) const;
    QStringList existingColumns(const QString &table);
    int execute(const QString &sql, const QList<SqlValue> &args = {});
    QList<SqlRow> query(const QString &sql, const QList<SqlValue> &args = {});
    // The first column of the first row; NULL when there is none.
    SqlValue value(const QString &sql, const QList<SqlValue> &args = {});
    qint64 pragmaValue(const QString &name);

    SqliteConnection &m_connection;
    Print m_print;
    SeedRunner m_seeds;
    TableLookup m_tables;
    // What was running when the current step failed, innermost first.
    QStringList m_failureTrace;
    int m_currentStep = 0;
};
