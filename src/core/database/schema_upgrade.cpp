// The schema upgrade: step runner, the repeatable helpers, the generalised
// table rebuild and the safety net of the queue tables.
#include "core/database/schema_upgrade.h"

#include "core/database/sql/conversions.h"
#include "core/database/sql/sql_exceptions.h"
#include "core/database/sql/sqlite_connection.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

const QString kTag = QStringLiteral("[AppDatabase]");
const QString kStepSavepoint = QStringLiteral("schema_upgrade_step");
const QString kRebuildSavepoint = QStringLiteral("schema_upgrade_rebuild");
const QString kMovements = QStringLiteral("warehouse_movements");
const QString kArticles = QStringLiteral("article_catalog_items");
const QString kStock = QStringLiteral("warehouse_stock_items");
const QString kClients = QStringLiteral("clients");
// The queue tables, in the order the safety net looks at them.
const QStringList kQueueTables{QStringLiteral("pending_uploads"), QStringLiteral("pending_deletions"),
                               QStringLiteral("pending_pushes")};

SchemaUpgrade::StepHook &stepHook()
{
    static SchemaUpgrade::StepHook hook;
    return hook;
}

QString seedName(UpgradeWork seed)
{
    switch (seed) {
    case UpgradeWork::SeedWarehouseStock:
        return QStringLiteral("_seedWarehouseStock");
    case UpgradeWork::SeedArticleCatalog:
        return QStringLiteral("_seedArticleCatalog");
    case UpgradeWork::SeedDemoClient:
        return QStringLiteral("_seedDemoClient");
    case UpgradeWork::SeedDemoLicense:
        return QStringLiteral("_seedDemoLicense");
    case UpgradeWork::SeedAdditionalArticleCatalog:
        return QStringLiteral("_seedAdditionalArticleCatalog");
    case UpgradeWork::SeedTechnicianDemoIntervention:
        return QStringLiteral("_seedTechnicianDemoIntervention");
    case UpgradeWork::SeedArticleTargetActivityTypes:
        return QStringLiteral("_seedArticleTargetActivityTypes");
    case UpgradeWork::SeedDemoTechnicians:
        return QStringLiteral("_seedDemoTechnicians");
    case UpgradeWork::SeedSuperAdminSettings:
        return QStringLiteral("_seedSuperAdminSettings");
    default:
        return {};
    }
}

// The tables a seed step reads and writes.
QStringList seedTables(UpgradeWork seed)
{
    switch (seed) {
    case UpgradeWork::SeedWarehouseStock:
        return {kStock};
    case UpgradeWork::SeedArticleCatalog:
    case UpgradeWork::SeedArticleTargetActivityTypes:
        return {kArticles};
    case UpgradeWork::SeedAdditionalArticleCatalog:
        return {kArticles, kStock};
    case UpgradeWork::SeedDemoClient:
        return {kClients};
    case UpgradeWork::SeedDemoLicense:
        return {QStringLiteral("company_licenses")};
    case UpgradeWork::SeedTechnicianDemoIntervention:
        return {QStringLiteral("interventions"), QStringLiteral("intervention_activities"),
                QStringLiteral("intervention_stations")};
    case UpgradeWork::SeedDemoTechnicians:
        return {QStringLiteral("technicians")};
    case UpgradeWork::SeedSuperAdminSettings:
        return {QStringLiteral("super_admin_settings")};
    default:
        return {};
    }
}

QString joinIds(const QList<qint64> &ids)
{
    QStringList texts;
    for (const qint64 id : ids) {
        texts.append(QString::number(id));
    }
    return texts.join(QStringLiteral(", "));
}

qint64 toInt(const SqlValue &value)
{
    if (const auto *i = std::get_if<qint64>(&value)) {
        return *i;
    }
    if (const auto *d = std::get_if<double>(&value)) {
        if (const std::optional<qint64> i = integerFromDouble(*d)) {
            return *i;
        }
        throw DataReadException(QStringLiteral("%1 is not an integer in range").arg(sqlValueDebugText(value)));
    }
    return 0;
}

double toDouble(const SqlValue &value)
{
    if (const auto *d = std::get_if<double>(&value)) {
        return *d;
    }
    if (const auto *i = std::get_if<qint64>(&value)) {
        return static_cast<double>(*i);
    }
    return 0.0;
}

QString toText(const SqlValue &value)
{
    if (const auto *s = std::get_if<QString>(&value)) {
        return *s;
    }
    return sqlValueDebugText(value);
}

QString describeFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("errore sconosciuto");
    }
}

} // namespace

// Records where a failure passed: while an exception unwinds through a
// frame, the frame's description is appended to the failure trace, so the
// trace lists the failing statement first and the step last.
class SchemaUpgrade::TraceFrame {
public:
    TraceFrame(SchemaUpgrade &owner, QString what)
        : m_owner(owner), m_what(std::move(what)), m_uncaught(std::uncaught_exceptions())
    {
    }
    TraceFrame(const TraceFrame &) = delete;
    TraceFrame &operator=(const TraceFrame &) = delete;
    ~TraceFrame()
    {
        if (std::uncaught_exceptions() > m_uncaught) {
            m_owner.m_failureTrace.append(m_what);
        }
    }

private:
    SchemaUpgrade &m_owner;
    QString m_what;
    int m_uncaught;
};

SchemaUpgrade::SchemaUpgrade(SqliteConnection &connection, Print print, SeedRunner seeds, TableLookup tables)
    : m_connection(connection), m_print(std::move(print)), m_seeds(std::move(seeds)),
      m_tables(std::move(tables))
{
}

void SchemaUpgrade::setStepHookForTesting(StepHook hook)
{
    stepHook() = std::move(hook);
}

SchemaUpgrade::Outcome SchemaUpgrade::upgrade(int from, int to)
{
    Outcome outcome;
    if (from >= to) {
        // A file of a later release: no step applies, and it is marked as
        // this release's schema so the later release re-runs its own
        // (repeatable) steps when it opens the file again.
        execute(QStringLiteral("PRAGMA user_version = %1").arg(to));
        outcome.version = to;
        return outcome;
    }

    m_failureTrace.clear();
    m_currentStep = 0;
    try {
        _runIncrementalMigrations(from);
        if (pragmaValue(QStringLiteral("user_version")) != to) {
            execute(QStringLiteral("PRAGMA user_version = %1").arg(to));
        }
        outcome.version = to;
        return outcome;
    } catch (...) {
        outcome.failed = true;
        outcome.failedStep = m_currentStep;
        const QString error = describeFailure(std::current_exception());
        const QStringList trace = std::exchange(m_failureTrace, {});

        const QStringList repairs = applySafetyNet();
        outcome.version = static_cast<int>(pragmaValue(QStringLiteral("user_version")));

        QString net =
            QStringLiteral("%1   Applico la rete di sicurezza: il passo %2 è stato annullato per intero e "
                           "sarà ripetuto alla prossima apertura (schema fermo a %3); nessuna tabella di "
                           "dati toccata, le tabelle di coda (PendingUploads, PendingDeletions, "
                           "PendingPushes) conservano le loro righe")
                .arg(kTag)
                .arg(outcome.failedStep)
                .arg(outcome.version);
        net += repairs.isEmpty()
                   ? QStringLiteral(".")
                   : QStringLiteral(": ") + repairs.join(QStringLiteral("; ")) + QLatin1Char('.');
        m_print(QStringLiteral("%1 ✗ Migrazione incrementale da schema %2 a %3 fallita: %4")
                    .arg(kTag)
                    .arg(from)
                    .arg(to)
                    .arg(error) +
                QLatin1Char('\n') + net);

        QString stack = kTag + QStringLiteral(" stack trace migrazione");
        for (int i = 0; i < trace.size(); ++i) {
            stack += QStringLiteral("\n#%1 %2").arg(i).arg(trace[i]);
        }
        m_print(stack);
        return outcome;
    }
}

void SchemaUpgrade::_runIncrementalMigrations(int from)
{
    TraceFrame frame(*this, QStringLiteral("_runIncrementalMigrations(%1)").arg(from));
    for (const auto &step : upgradeSteps()) {
        if (from < step.version) {
            m_currentStep = step.version;
            m_failureTrace.clear();
            runStep(step);
        }
    }
}

void SchemaUpgrade::runStep(const UpgradeStep &step)
{
    TraceFrame frame(*this, QStringLiteral("passo %1").arg(step.version));
    // Foreign keys are never on in this program; should a connection have
    // them on, a table rebuild's DROP would act on child rows, and the
    // setting cannot change inside the step's transaction.
    const bool foreignKeysWereOn = pragmaValue(QStringLiteral("foreign_keys")) != 0;
    if (foreignKeysWereOn && !m_connection.inTransaction()) {
        execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    }
    const auto restoreForeignKeys = [&] {
        if (foreignKeysWereOn && !m_connection.inTransaction()) {
            execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        }
    };

    execute(QStringLiteral("SAVEPOINT ") + kStepSavepoint);
    try {
        for (const auto &name : step.creates) {
            _createTableIfMissing(table(name));
        }
        for (const auto &add : step.adds) {
            const TableInfo &info = table(add.table);
            const ColumnInfo *column = info.column(add.column);
            if (!column) {
                throw SqlError(QStringLiteral("The description of \"%1\" has no column \"%2\"")
                                   .arg(add.table, add.column));
            }
            if (_addColumnIfMissing(info, *column) && add.fromClientCompany) {
                fillCompanyFromClient(add.table, add.column);
            }
        }
        for (const UpgradeWork work : step.work) {
            runWork(work);
        }
        if (stepHook()) {
            stepHook()(step.version);
        }
        // The version moves with the step's own changes: both commit or
        // neither does.
        execute(QStringLiteral("PRAGMA user_version = %1").arg(step.version));
        execute(QStringLiteral("RELEASE ") + kStepSavepoint);
    } catch (...) {
        try {
            m_connection.execute(QStringLiteral("ROLLBACK TO ") + kStepSavepoint);
            m_connection.execute(QStringLiteral("RELEASE ") + kStepSavepoint);
        } catch (const SqlError &) {
            // SQLite already rolled the whole transaction back (I/O or
            // memory errors do); nothing of the step remains either way.
        }
        restoreForeignKeys();
        throw;
    }
    restoreForeignKeys();
}

void SchemaUpgrade::runWork(UpgradeWork work)
{
    switch (work) {
    case UpgradeWork::RenameLegacyArticleCategories:
        for (const auto &rename : legacyArticleCategoryRenames()) {
            _renameLegacyArticleCategorySlug(rename.legacySlug, rename.name);
        }
        return;
    case UpgradeWork::AddWarehouseMovementCompany:
        addMovementCompanyCode();
        return;
    case UpgradeWork::RebuildCatalogAndStockUnderUniqueKeys:
        rebuildCatalogAndStock();
        return;
    default:
        runSeed(work);
        return;
    }
}

void SchemaUpgrade::runSeed(UpgradeWork seed)
{
    TraceFrame frame(*this, seedName(seed));
    addColumnsForSeed(seed);
    if (!m_seeds) {
        throw SqlError(QStringLiteral("No seed runner for %1").arg(seedName(seed)));
    }
    m_seeds(seed);
}

// The seed steps write through the current table descriptions, while a step
// of an early version runs before the later steps have added their columns
// (the article steps of versions 5 and 9 look articles up by company_code,
// which arrives with version 11). The tables a seed writes therefore get
// their later columns first, with the same definitions those steps would
// add; those steps then find them present and skip them.
void SchemaUpgrade::addColumnsForSeed(UpgradeWork seed)
{
    for (const QString &name : seedTables(seed)) {
        if (!_tableAlreadyExists(name)) {
            continue;
        }
        const TableInfo &info = table(name);
        const QStringList present = existingColumns(name);
        for (const ColumnInfo &column : info.columns) {
            if (!present.contains(column.name) && columnIntroducedAt(name, column.name)) {
                execute(info.addColumnSql(column));
            }
        }
    }
}

void SchemaUpgrade::_createTableIfMissing(const TableInfo &info)
{
    TraceFrame frame(*this, QStringLiteral("_createTableIfMissing(%1)").arg(info.entityName));
    if (_tableAlreadyExists(info.entityName)) {
        m_print(QStringLiteral("%1   Tabella \"%2\" già presente: CREATE TABLE saltata.")
                    .arg(kTag, info.entityName));
        return;
    }
    execute(info.createTableSql());
}

bool SchemaUpgrade::_tableAlreadyExists(const QString &name)
{
    return !query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                  {SqlValue(name)})
                .isEmpty();
}

bool SchemaUpgrade::_addColumnIfMissing(const TableInfo &info, const ColumnInfo &column)
{
    TraceFrame frame(*this, QStringLiteral("_addColumnIfMissing(%1.%2)").arg(info.entityName, column.name));
    if (_columnAlreadyExists(info.entityName, column.name)) {
        m_print(QStringLiteral("%1   Colonna \"%2.%3\" già presente: ADD COLUMN saltata.")
                    .arg(kTag, info.entityName, column.name));
        return false;
    }
    execute(info.addColumnSql(column));
    return true;
}

bool SchemaUpgrade::_columnAlreadyExists(const QString &table, const QString &column)
{
    return existingColumns(table).contains(column);
}

QStringList SchemaUpgrade::existingColumns(const QString &table)
{
    // Table names come from the program's own descriptions, never from input.
    QStringList names;
    for (const SqlRow &row : query(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'))) {
        names.append(toText(row.value(QStringLiteral("name"))));
    }
    return names;
}

void SchemaUpgrade::_renameLegacyArticleCategorySlug(const QString &oldValue, const QString &newValue)
{
    TraceFrame frame(*this, QStringLiteral("_renameLegacyArticleCategorySlug(%1)").arg(oldValue));
    execute(QStringLiteral("UPDATE \"article_catalog_items\" SET \"category\" = ? WHERE \"category\" = ?"),
            {SqlValue(newValue), SqlValue(oldValue)});
}

// Existing rows of a table that just gained company_code belong to their
// client's company; the column default stays only where the client row is
// missing.
void SchemaUpgrade::fillCompanyFromClient(const QString &tableName, const QString &column)
{
    if (!_tableAlreadyExists(kClients)) {
        return;
    }
    const QString t = quoteIdentifier(tableName);
    const QString match = QStringLiteral("\"clients\".\"id\" = %1.\"client_id\"").arg(t);
    execute(
        QStringLiteral("UPDATE %1 SET %2 = (SELECT \"clients\".\"company_code\" FROM \"clients\" WHERE %3) "
                       "WHERE EXISTS (SELECT 1 FROM \"clients\" WHERE %3)")
            .arg(t, quoteIdentifier(column), match));
}

void SchemaUpgrade::addMovementCompanyCode()
{
    TraceFrame frame(*this, QStringLiteral("warehouse_movements.company_code"));
    if (_columnAlreadyExists(kMovements, QStringLiteral("company_code"))) {
        m_print(QStringLiteral(
                    "%1   Colonna \"warehouse_movements.company_code\" già presente: alterTable saltata.")
                    .arg(kTag));
        return;
    }
    // The company of the movement's intervention; for a movement without one
    // (a manual load or discharge, or an intervention deleted since), the
    // company that holds a stock row of the article when exactly one does;
    // otherwise the sample company. No movement is left out.
    //
    // The stock table has no index on the article before step 28, so the
    // company of each article is gathered first, in one pass over the stock,
    // into a temporary table keyed by the article; each movement then finds
    // it by key instead of scanning the stock.
    const QString lookup = QStringLiteral("temp.\"movement_article_company\"");
    execute(QStringLiteral("DROP TABLE IF EXISTS ") + lookup);
    execute(QStringLiteral("CREATE TABLE %1 (\"article_code\" TEXT PRIMARY KEY, \"company_code\" TEXT)").arg(lookup));
    execute(QStringLiteral("INSERT INTO %1 (\"article_code\", \"company_code\") "
                           "SELECT \"article_code\", CASE WHEN COUNT(DISTINCT \"company_code\") = 1 "
                           "THEN MIN(\"company_code\") END FROM \"warehouse_stock_items\" "
                           "WHERE \"article_code\" IS NOT NULL GROUP BY \"article_code\"")
                .arg(lookup));
    const QString expression = QStringLiteral(
        "COALESCE("
        "(SELECT \"interventions\".\"company_code\" FROM \"interventions\" "
        "WHERE \"interventions\".\"id\" = \"warehouse_movements\".\"intervention_id\"), "
        "(SELECT l.\"company_code\" FROM %1 l WHERE l.\"article_code\" = "
        "\"warehouse_movements\".\"article_code\"), "
        "'DEMO')")
                                   .arg(lookup);
    rebuildTable(table(kMovements), {{QStringLiteral("company_code"), expression}});
    execute(QStringLiteral("DROP TABLE ") + lookup);
}

void SchemaUpgrade::rebuildCatalogAndStock()
{
    mergeDuplicateArticles();
    rebuildTable(table(kArticles));
    mergeDuplicateStockRows();
    rebuildTable(table(kStock));
}

// Rows of one company that share a key, written before the table's unique
// key (company_code, key) existed.
struct SchemaUpgrade::DuplicateGroup {
    SqlValue company;
    SqlValue key;
    // The row that stays: the lowest id.
    qint64 keep = 0;
    // The other rows, ascending.
    QList<qint64> others;
};

QList<SchemaUpgrade::DuplicateGroup> SchemaUpgrade::duplicateGroups(const QString &tableName,
                                                                    const QString &keyColumn)
{
    const QString t = quoteIdentifier(tableName);
    const QString key = quoteIdentifier(keyColumn);
    QList<DuplicateGroup> groups;
    for (const SqlRow &row :
         query(QStringLiteral("SELECT \"company_code\", %2 AS key, MIN(\"id\") AS keep_id FROM %1 "
                              "GROUP BY \"company_code\", %2 HAVING COUNT(*) > 1 "
                              "ORDER BY \"company_code\", %2")
                   .arg(t, key))) {
        DuplicateGroup group{row.value(QStringLiteral("company_code")),
                             row.value(QStringLiteral("key")),
                             toInt(row.value(QStringLiteral("keep_id"))),
                             {}};
        for (const SqlRow &other : query(
                 QStringLiteral("SELECT \"id\" FROM %1 WHERE \"company_code\" = ? AND %2 = ? AND \"id\" <> ? "
                                "ORDER BY \"id\"")
                     .arg(t, key),
                 {group.company, group.key, SqlValue(group.keep)})) {
            group.others.append(toInt(other.value(QStringLiteral("id"))));
        }
        groups.append(group);
    }
    return groups;
}

void SchemaUpgrade::deleteOthers(const QString &tableName, const QString &keyColumn,
                                 const DuplicateGroup &group)
{
    execute(QStringLiteral("DELETE FROM %1 WHERE \"company_code\" = ? AND %2 = ? AND \"id\" <> ?")
                .arg(quoteIdentifier(tableName), quoteIdentifier(keyColumn)),
            {group.company, group.key, SqlValue(group.keep)});
}

// Two articles of one company with the same code: the one with the lowest
// id stays.
void SchemaUpgrade::mergeDuplicateArticles()
{
    TraceFrame frame(*this, QStringLiteral("articoli duplicati"));
    const QString code = QStringLiteral("code");
    for (const DuplicateGroup &group : duplicateGroups(kArticles, code)) {
        deleteOthers(kArticles, code, group);
        m_print(QStringLiteral("%1   Articoli duplicati \"%2/%3\": tenuta la riga %4, rimosse le righe %5.")
                    .arg(kTag, toText(group.company), toText(group.key))
                    .arg(group.keep)
                    .arg(joinIds(group.others)));
    }
}

// Two stock rows of one company for the same article become the one with
// the lowest id, holding the sum of their quantities, so no stock is lost.
void SchemaUpgrade::mergeDuplicateStockRows()
{
    TraceFrame frame(*this, QStringLiteral("giacenze duplicate"));
    const QString article = QStringLiteral("article_code");
    for (const DuplicateGroup &group : duplicateGroups(kStock, article)) {
        const SqlValue total =
            value(QStringLiteral("SELECT SUM(\"quantity_on_hand\") FROM \"warehouse_stock_items\" "
                                 "WHERE \"company_code\" = ? AND \"article_code\" = ?"),
                  {group.company, group.key});
        execute(
            QStringLiteral("UPDATE \"warehouse_stock_items\" SET \"quantity_on_hand\" = ? WHERE \"id\" = ?"),
            {total, SqlValue(group.keep)});
        deleteOthers(kStock, article, group);
        m_print(
            QStringLiteral("%1   Giacenze duplicate \"%2/%3\": righe %4 sommate nella riga %5, quantità %6.")
                .arg(kTag, toText(group.company), toText(group.key), joinIds(group.others))
                .arg(group.keep)
                .arg(toDouble(total)));
    }
}

void SchemaUpgrade::rebuildTable(const TableInfo &info, const QList<ComputedColumn> &newColumns)
{
    TraceFrame frame(*this, QStringLiteral("ricostruzione %1").arg(info.entityName));
    const bool foreignKeysWereOn = pragmaValue(QStringLiteral("foreign_keys")) != 0;
    if (foreignKeysWereOn) {
        if (m_connection.inTransaction()) {
            throw SqlError(QStringLiteral("Cannot rebuild \"%1\" inside a transaction with foreign keys on")
                               .arg(info.entityName));
        }
        execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    }
    const bool legacyAlterWasOn = pragmaValue(QStringLiteral("legacy_alter_table")) != 0;

    const QString oldName = quoteIdentifier(info.entityName);
    TableInfo copy = info;
    copy.entityName = QStringLiteral("tmp_for_copy_") + info.entityName;
    copy.aliasedName = copy.entityName;
    const QString copyName = quoteIdentifier(copy.entityName);

    execute(QStringLiteral("SAVEPOINT ") + kRebuildSavepoint);
    try {
        QStringList recreate;
        for (const SqlRow &row :
             query(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN "
                                  "('index', 'trigger') AND sql IS NOT NULL"),
                   {SqlValue(info.entityName)})) {
            recreate.append(toText(row.value(QStringLiteral("sql"))));
        }

        execute(QStringLiteral("DROP TABLE IF EXISTS ") + copyName);
        execute(copy.createTableSql());

        const QStringList present = existingColumns(info.entityName);
        QStringList targets;
        QStringList sources;
        for (const ColumnInfo &column : info.columns) {
            auto computed = std::find_if(newColumns.begin(), newColumns.end(),
                                         [&](const ComputedColumn &c) { return c.column == column.name; });
            if (computed != newColumns.end()) {
                targets.append(quoteIdentifier(column.name));
                sources.append(computed->expression);
            } else if (present.contains(column.name)) {
                targets.append(quoteIdentifier(column.name));
                sources.append(oldName + QLatin1Char('.') + quoteIdentifier(column.name));
            }
        }
        execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                    .arg(copyName, targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")),
                         oldName));
        execute(QStringLiteral("DROP TABLE ") + oldName);
        // With the legacy behaviour the rename leaves the references that
        // other tables' definitions make to this name as they are.
        if (!legacyAlterWasOn) {
            execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
        }
        execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(copyName, oldName));
        if (!legacyAlterWasOn) {
            execute(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        }
        for (const QString &sql : recreate) {
            execute(sql);
        }
        execute(QStringLiteral("RELEASE ") + kRebuildSavepoint);
    } catch (...) {
        try {
            m_connection.execute(QStringLiteral("ROLLBACK TO ") + kRebuildSavepoint);
            m_connection.execute(QStringLiteral("RELEASE ") + kRebuildSavepoint);
        } catch (const SqlError &) {
            // The whole transaction is gone already; nothing of the rebuild stays.
        }
        try {
            if (!legacyAlterWasOn) {
                m_connection.execute(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
            }
            if (foreignKeysWereOn) {
                m_connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
            }
        } catch (const SqlError &) {
            // The connection settings are restored on a best effort; the
            // rebuild's own failure is the one to report.
        }
        throw;
    }
    if (foreignKeysWereOn) {
        execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
}

QStringList SchemaUpgrade::applySafetyNet()
{
    QStringList repairs;
    for (const QString &name : kQueueTables) {
        try {
            const QString done = repairQueueTable(name);
            if (!done.isEmpty()) {
                repairs.append(done);
            }
        } catch (...) {
            repairs.append(
                QStringLiteral("%1 non riparabile: %2").arg(name, describeFailure(std::current_exception())));
        }
    }
    return repairs;
}

// A queue table is usable when it has every column of its description; one
// that is missing is created, one that lacks columns is rebuilt with its
// rows. A usable table is left alone: its queued work stays.
QString SchemaUpgrade::repairQueueTable(const QString &name)
{
    const TableInfo &info = table(name);
    if (!_tableAlreadyExists(name)) {
        execute(info.createTableSql());
        return QStringLiteral("%1 creata").arg(name);
    }
    const QStringList present = existingColumns(name);
    const bool usable = std::all_of(info.columns.begin(), info.columns.end(),
                                    [&](const ColumnInfo &c) { return present.contains(c.name); });
    if (usable) {
        return {};
    }
    const qint64 rows = toInt(value(QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(name)));
    rebuildTable(info);
    return QStringLiteral("%1 ricreata con le sue %2 righe").arg(name).arg(rows);
}

const TableInfo &SchemaUpgrade::table(const QString &name) const
{
    const TableInfo *info = m_tables ? m_tables(name) : nullptr;
    if (!info) {
        throw SqlError(QStringLiteral("No description of the table \"%1\"").arg(name));
    }
    return *info;
}

int SchemaUpgrade::execute(const QString &sql, const QList<SqlValue> &args)
{
    TraceFrame frame(*this, QStringLiteral("SQL: ") + sql);
    return m_connection.execute(sql, args);
}

QList<SqlRow> SchemaUpgrade::query(const QString &sql, const QList<SqlValue> &args)
{
    TraceFrame frame(*this, QStringLiteral("SQL: ") + sql);
    return m_connection.query(sql, args);
}

SqlValue SchemaUpgrade::value(const QString &sql, const QList<SqlValue> &args)
{
    const auto rows = query(sql, args);
    if (rows.isEmpty() || rows.first().isEmpty()) {
        return SqlValue();
    }
    return *rows.first().cbegin();
}

qint64 SchemaUpgrade::pragmaValue(const QString &name)
{
    return toInt(value(QStringLiteral("PRAGMA ") + name));
}
