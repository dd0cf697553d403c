// SQL text of the typed writes: INSERT (plain, OR IGNORE, or upsert by a
// conflict target), UPDATE of carried columns and DELETE, each with a typed
// condition. Values are always bound, never spliced into the text.
//
// The prepare* templates take a generated row or companion, validate it the
// way its table description says and fill client defaults (new row ids), so
// a caller cannot skip either step.
#pragma once

#include "core/database/sql/sql_expr.h"
#include "core/database/sql/sql_value.h"
#include "core/database/sql/table_info.h"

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

template <TableData T>
PreparedInsert prepareInsert(const T &data, InsertMode mode = InsertMode::Insert,
                             const QStringList &conflictTarget = {})
{
    const TableInfo &info = T::Table::tableInfo();
    T::Table::validateIntegrity(data, true);
    const SqlColumns values = withClientDefaults(info, carriedColumns(data));
    PreparedInsert prepared{buildInsert(info, values, mode, conflictTarget), std::nullopt};
    if (const SqlValue *id = values.find(QStringLiteral("id"))) {
        if (const auto *i = std::get_if<qint64>(id)) {
            prepared.id = *i;
        }
    }
    return prepared;
}

template <TableData T> std::optional<SqlStatement> prepareUpdate(const T &data, const SqlExpr &where)
{
    T::Table::validateIntegrity(data, false);
    return buildUpdate(T::Table::tableInfo(), carriedColumns(data), where);
}
