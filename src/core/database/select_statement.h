// Typed SELECT statements: one table, or several joined, with a condition,
// ordering, limit and offset. Values are bound; names are quoted. A query
// knows the tables it reads, which is what its watch stream listens to.
#pragma once

#include "core/database/sql/sql_expr.h"
#include "core/database/sql/sql_value.h"
#include "core/database/sql/table_info.h"

#include <optional>

struct JoinClause {
    QString kind; // "INNER JOIN", "LEFT OUTER JOIN"
    TableInfo table;
    SqlExpr on;
};

template <typename Table> JoinClause innerJoin(const Table &table, const SqlExpr &on)
{
    return {QStringLiteral("INNER JOIN"), table.aliasedInfo(), on};
}

template <typename Table> JoinClause leftOuterJoin(const Table &table, const SqlExpr &on)
{
    return {QStringLiteral("LEFT OUTER JOIN"), table.aliasedInfo(), on};
}

struct SelectQuery {
    TableInfo from;
    QList<JoinClause> joins;
    SqlExpr where;
    QList<OrderingTerm> orderBy;
    std::optional<qint64> limit;
    std::optional<qint64> offset;

    // Without joins the result has the table's columns in the order of its
    // description, under their names; with joins every column is named
    // "<alias>.<column>". withRowId (no joins) adds the row id as the last
    // column and as the last ordering term, so rows that tie on the ordering
    // always come in the same order.
    SqlStatement toStatement(bool withRowId = false) const;
    // The rows among rowIds that match the condition now, with their row
    // ids, unordered and without limit (no joins).
    SqlStatement rowsStatement(const QList<qint64> &rowIds) const;
    QStringList readTables() const;
};

// One row of a joined query; read each table's row by its description.
class TypedResult {
public:
    explicit TypedResult(SqlRow row = {}) : m_row(std::move(row)) {}
    const SqlRow &rawRow() const { return m_row; }

    template <typename Table> typename Table::Row read(const Table &table) const
    {
        return Table::map(m_row, table.aliasedName());
    }
    // None when an outer join found no row (its primary key is NULL).
    template <typename Table> std::optional<typename Table::Row> readOrNull(const Table &table) const
    {
        for (const auto &key : Table::tableInfo().primaryKey) {
            const auto it = m_row.constFind(table.aliasedName() + QLatin1Char('.') + key);
            if (it == m_row.constEnd() || isSqlNull(*it)) {
                return std::nullopt;
            }
        }
        return read(table);
    }

private:
    SqlRow m_row;
};
