// Building the INSERT, UPDATE and DELETE texts.
#include "core/database/sql/statements.h"

#include "core/database/sync_id.h"

#include <QHash>

namespace {

// Builds statement texts with a ? for each value, and the argument lists that go with them. A
// typed insert goes through completeRowInsert(), which fills missing ids in the row's values and
// then takes its text from a per-thread cache; on a miss the text comes from the name-based
// buildInsert(), as updates by column index come from the name-based buildUpdate(). Arguments must
// stand in the order of their placeholders, so text and arguments are either appended in one loop
// or both follow the table's column order.
QString whereSql(const SqlExpr &where)
{
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql();
}

// Key of a cached insert text: all that the text depends on besides the table. Values are left out
// because they are bound, so rows that carry the same columns share one text.
struct InsertShape {
    quint64 present;
    InsertMode mode;
    QString conflictTarget;
    bool operator==(const InsertShape &other) const = default;
};

// A field added to the shape joins the equality by itself through the defaulted operator==, but
// joins the hash only when listed here; forgetting it keeps lookups right and costs collisions.
size_t qHash(const InsertShape &shape, size_t seed = 0)
{
    return qHashMulti(seed, shape.present, int(shape.mode), shape.conflictTarget);
}

// What the inserts of one generated table need beyond its description,
// worked out once per thread.
struct TableInserts {
    // Stays -1 when no column is named exactly "id"; the insert's row id is then left unknown.
    int idColumn = -1;
    quint64 syncIdDefaults = 0;
    QHash<InsertShape, QString> texts;
};

// Entries are keyed by the description's address, so a copy gets its own entry and a description
// changed later would keep outdated data. Being thread_local, the hash needs no lock. The returned
// reference points into it and may be invalidated when another table is inserted, so use it only
// until a different table is looked up.
TableInserts &insertsOf(const TableInfo &table)
{
    thread_local QHash<const TableInfo *, TableInserts> tables;
    const auto found = tables.find(&table);
    if (found != tables.end()) {
        return *found;
    }
    TableInserts inserts;
    for (int i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].name == QLatin1String("id")) {
            inserts.idColumn = i;
        }
        if (table.columns[i].clientDefault == ClientDefault::SyncId) {
            inserts.syncIdDefaults |= ColumnValues::bit(i);
        }
    }
    return *tables.insert(&table, std::move(inserts));
}

// Null values are enough here: buildInsert() takes only the names into the text, and insertSql()
// drops the arguments.
SqlColumns namedValues(const TableInfo &table, quint64 present)
{
    SqlColumns named;
    for (int i = 0; i < table.columns.size(); ++i) {
        if (present & ColumnValues::bit(i)) {
            named.insert(table.columns[i].name, SqlValue());
        }
    }
    return named;
}

} // namespace

// The steps depend on their order: defaults are filled first, so that an id drawn here is found by
// the id lookup below just like a carried one.
void statements_detail::completeRowInsert(const TableInfo &table, RowInsert &insert, InsertMode mode,
                                          const QStringList &conflictTarget)
{
    const TableInserts &inserts = insertsOf(table);
    for (int i = 0; i < insert.values.size(); ++i) {
        // A carried value is kept; only an absent column draws a new id.
        if ((inserts.syncIdDefaults & ColumnValues::bit(i)) && !insert.values.isPresent(i)) {
            insert.values.set(i, SyncId::next());
        }
    }
    if (inserts.idColumn >= 0 && insert.values.isPresent(inserts.idColumn)) {
        // An id column holding anything but an integer, such as null, leaves insert.id as it was.
        if (const auto *id = std::get_if<qint64>(&insert.values.at(inserts.idColumn))) {
            insert.id = *id;
        }
    }
    insert.sql = insertSql(table, insert.values.presentMask(), mode, conflictTarget);
}

// Absent columns are skipped because the text has no placeholder for them; the rest go in column
// order, as namedValues() gave them to the text.
PreparedInsert preparedInsert(const RowInsert &insert)
{
    PreparedInsert prepared{{insert.sql}, insert.id};
    prepared.statement.args.reserve(insert.values.size());
    for (int i = 0; i < insert.values.size(); ++i) {
        if (insert.values.isPresent(i)) {
            prepared.statement.args.append(ownedValue(insert.values.at(i)));
        }
    }
    return prepared;
}

QString statements_detail::insertSql(const TableInfo &table, quint64 presentMask, InsertMode mode,
                                     const QStringList &conflictTarget)
{
    TableInserts &inserts = insertsOf(table);
    // Adding the default columns to the mask lets insertSqlOf(), which passes the mask of unfilled
    // data, get the text of the completed insert. With columns id (a SyncId default) and name, a
    // mask of name alone and a mask of both give INSERT INTO "t" ("id", "name") VALUES (?, ?).
    const InsertShape shape{presentMask | inserts.syncIdDefaults, mode, conflictTarget.join(QLatin1Char(','))};
    const auto found = inserts.texts.constFind(shape);
    if (found != inserts.texts.constEnd()) {
        return *found;
    }
    const QString sql = buildInsert(table, namedValues(table, shape.present), mode, conflictTarget).sql;
    inserts.texts.insert(shape, sql);
    return sql;
}

std::optional<SqlStatement> statements_detail::buildUpdate(const TableInfo &table, const ColumnValues &values,
                                                          const SqlExpr &where)
{
    SqlColumns named;
    bool movesRows = false;
    for (int i = 0; i < values.size(); ++i) {
        if (values.isPresent(i)) {
            named.insert(table.columns[i].name, ownedValue(values.at(i)));
            // Setting a row key counts as a move even if the new value equals the stored one,
            // which cannot be known here.
            movesRows = movesRows || table.columns[i].rowKey;
        }
    }
    std::optional<SqlStatement> statement = ::buildUpdate(table, named, where);
    if (statement) {
        statement->changesRowIds = movesRows;
    }
    return statement;
}

// Walks the table's columns rather than the carried ones, which puts the result in table order and
// drops carried names the table does not have.
SqlColumns withClientDefaults(const TableInfo &table, const SqlColumns &carried)
{
    SqlColumns result;
    for (const auto &column : table.columns) {
        if (const SqlValue *value = carried.find(column.name)) {
            result.insert(column.name, *value);
        } else if (column.clientDefault == ClientDefault::SyncId) {
            result.insert(column.name, SqlValue(SyncId::next()));
        }
    }
    return result;
}

SqlStatement buildInsert(const TableInfo &table, const SqlColumns &values, InsertMode mode,
                         const QStringList &conflictTarget)
{
    SqlStatement statement;
    QString sql = mode == InsertMode::InsertOrIgnore ? QStringLiteral("INSERT OR IGNORE INTO ")
                                                     : QStringLiteral("INSERT INTO ");
    sql += quoteIdentifier(table.entityName);
    // SQLite does not accept an empty column list, and it allows no ON CONFLICT clause after
    // DEFAULT VALUES, hence the second emptiness test below.
    if (values.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList names;
        QStringList marks;
        for (const auto &[name, value] : values) {
            names.append(quoteIdentifier(name));
            marks.append(QStringLiteral("?"));
            statement.args.append(value);
        }
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (mode == InsertMode::InsertOrUpdate && !values.isEmpty()) {
        const QStringList target = conflictTarget.isEmpty() ? table.primaryKey : conflictTarget;
        QStringList quotedTarget;
        for (const auto &name : target) {
            quotedTarget.append(quoteIdentifier(name));
        }
        QStringList assignments;
        for (const auto &[name, value] : values) {
            // Target columns already match the existing row when the conflict occurs, so only the
            // others are assigned. Values id and name with target id give ON CONFLICT("id") DO
            // UPDATE SET "name" = excluded."name", where excluded is the row that could not be
            // inserted.
            if (!target.contains(name)) {
                assignments.append(quoteIdentifier(name) + QStringLiteral(" = excluded.") + quoteIdentifier(name));
            }
        }
        sql += QStringLiteral(" ON CONFLICT(") + quotedTarget.join(QStringLiteral(", ")) + QStringLiteral(") DO ");
        // When every carried column belongs to the target, nothing is left to assign, and UPDATE
        // SET with an empty list would not parse.
        sql += assignments.isEmpty() ? QStringLiteral("NOTHING")
                                     : QStringLiteral("UPDATE SET ") + assignments.join(QStringLiteral(", "));
    }
    statement.sql = sql;
    return statement;
}

// An empty condition adds no WHERE, so the statement then updates every row of the table.
std::optional<SqlStatement> buildUpdate(const TableInfo &table, const SqlColumns &values, const SqlExpr &where)
{
    if (values.isEmpty()) {
        return std::nullopt;
    }
    SqlStatement statement;
    QStringList assignments;
    for (const auto &[name, value] : values) {
        assignments.append(quoteIdentifier(name) + QStringLiteral(" = ?"));
        statement.args.append(value);
    }
    statement.sql = QStringLiteral("UPDATE ") + tableReferenceSql(table) + QStringLiteral(" SET ") +
                    assignments.join(QStringLiteral(", ")) + whereSql(where);
    // The condition's arguments come last because its placeholders follow those of SET: setting
    // name where id = ? binds the name, then the id.
    statement.args += where.args();
    return statement;
}

// As with updates, an empty condition covers the whole table. The table reference includes the
// alias, so a condition may name its columns by it.
SqlStatement buildDelete(const TableInfo &table, const SqlExpr &where)
{
    return {QStringLiteral("DELETE FROM ") + tableReferenceSql(table) + whereSql(where), where.args()};
}
