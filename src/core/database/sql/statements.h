// SQL text of the typed writes: INSERT (plain, OR IGNORE, or upsert by a
// conflict target), UPDATE of carried columns and DELETE, each with a typed
// condition. Values are always bound, never spliced into the text.
//
// The prepare* templates take a generated row or companion, validate it the
// way its table description says and fill client defaults (new row ids), so
// a caller cannot skip either step.
#pragma once

#include "core/database/sql/column_values.h"
#include "core/database/sql/sql_expr.h"
#include "core/database/sql/sql_value.h"
#include "core/database/sql/table_info.h"
#include "core/database/sql/validation.h"

#include <optional>

enum class InsertMode {
    Insert,
    InsertOrIgnore,
    // INSERT ... ON CONFLICT(<target>) DO UPDATE SET the carried columns.
    InsertOrUpdate,
};

// The insert's values with every uncarried client-default column filled
// (a new SyncId for an id), in column order.
SqlColumns withClientDefaults(const TableInfo &table, const SqlColumns &carried);

// conflictTarget defaults to the primary key; used only by InsertOrUpdate.
SqlStatement buildInsert(const TableInfo &table, const SqlColumns &values, InsertMode mode,
                         const QStringList &conflictTarget = {});
// Nothing to set gives no statement.
std::optional<SqlStatement> buildUpdate(const TableInfo &table, const SqlColumns &values, const SqlExpr &where);
SqlStatement buildDelete(const TableInfo &table, const SqlExpr &where);

// An insert ready to run, with the row id when the program knows it before
// running (carried or drawn as client default); otherwise SQLite assigns it.
struct PreparedInsert {
    SqlStatement statement;
    std::optional<qint64> id;
};

// The same as the values of the row it inserts: the present values, in
// column order, are the statement's arguments. They view the row (see
// ColumnValues), so the insert is valid as long as the row is; it is what
// SqliteConnection runs without copying the row.
struct RowInsert {
    QString sql;
    ColumnValues values;
    std::optional<qint64> id;
};

// The insert with its own copy of the row's values.
PreparedInsert preparedInsert(const RowInsert &insert);

template <typename T>
concept TableData = requires(const T &data) {
    typename T::Table;
    T::Table::tableInfo();
    T::Table::validateIntegrity(data, true);
};

// Companions carry their present values; rows their non-null fields.
template <TableData T> SqlColumns carriedColumns(const T &data)
{
    if constexpr (requires { data.toColumns(true); }) {
        return data.toColumns(true);
    } else {
        return data.toColumns();
    }
}

// The same by column index, built in one pass.
template <TableData T> ColumnValues carriedValues(const T &data)
{
    ColumnValues values(int(T::Table::tableInfo().columns.size()));
    if constexpr (requires { data.writeValues(values, true); }) {
        data.writeValues(values, true);
    } else {
        data.writeValues(values);
    }
    return values;
}

// The statements of the generated tables, whose descriptions live as long
// as the process: insert texts are built once per table and shape (which
// columns are present, the mode, the conflict target) on each thread.
namespace statements_detail {
// Completes an insert whose values are set: fills the uncarried
// client-default columns, the known row id and the text.
void completeRowInsert(const TableInfo &table, RowInsert &insert, InsertMode mode, const QStringList &conflictTarget);
// The text of the inserts whose values carry presentMask, once filled.
QString insertSql(const TableInfo &table, quint64 presentMask, InsertMode mode, const QStringList &conflictTarget);
std::optional<SqlStatement> buildUpdate(const TableInfo &table, const ColumnValues &values, const SqlExpr &where);
} // namespace statements_detail

// Validates data for an insert (its text form is made only when it fails),
// fills its client defaults and builds the insert, which views data.
template <TableData T>
RowInsert rowInsert(const T &data, InsertMode mode = InsertMode::Insert, const QStringList &conflictTarget = {})
{
    const TableInfo &info = T::Table::tableInfo();
    RowInsert insert{QString(), carriedValues(data), std::nullopt};
    validateIntegrity(info, insert.values, true, [&data] { return data.toString(); });
    statements_detail::completeRowInsert(info, insert, mode, conflictTarget);
    return insert;
}

// The same as a statement with its own copy of the values.
template <TableData T>
PreparedInsert prepareInsert(const T &data, InsertMode mode = InsertMode::Insert,
                             const QStringList &conflictTarget = {})
{
    return preparedInsert(rowInsert(data, mode, conflictTarget));
}

// The text prepareInsert() gives data, without building its values.
template <TableData T>
QString insertSqlOf(const T &data, InsertMode mode = InsertMode::Insert, const QStringList &conflictTarget = {})
{
    return statements_detail::insertSql(T::Table::tableInfo(), data.carriedMask(), mode, conflictTarget);
}

// Validates data for an update and builds it; nothing to set gives no
// statement. An update that sets the row key moves the row to another row id.
template <TableData T> std::optional<SqlStatement> prepareUpdate(const T &data, const SqlExpr &where)
{
    const TableInfo &info = T::Table::tableInfo();
    const ColumnValues values = carriedValues(data);
    validateIntegrity(info, values, false, [&data] { return data.toString(); });
    return statements_detail::buildUpdate(info, values, where);
}
