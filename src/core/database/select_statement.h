// Typed SELECT statements: one table, or several joined, with a condition,
// ordering, limit and offset. Values are bound; names are quoted. A query
// knows the tables it reads, which is what its watch stream listens to.
#pragma once

#include "core/database/sql/sql_expr.h"
#include "core/database/sql/sql_value.h"
#include "core/database/sql/table_info.h"

#include <QHash>

#include <memory>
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

// One row of a joined query; read each table's row by its description. The
// cells are kept by column index; the names ("<alias>.<column>") are shared
// by every row of one result.
class TypedResult {
public:
    using Columns = std::shared_ptr<const QHash<QString, int>>;

    TypedResult(Columns columns, QList<SqlValue> values) : m_columns(std::move(columns)), m_values(std::move(values))
    {
    }
    // The row with its cells under their names.
    SqlRow rawRow() const;

    template <typename Table> typename Table::Row read(const Table &table) const
    {
        return Table::Row::fromValues(m_values, firstColumn(table.aliasedName(), Table::tableInfo()));
    }
    // None when an outer join found no row (its primary key is NULL).
    template <typename Table> std::optional<typename Table::Row> readOrNull(const Table &table) const
    {
        for (const auto &key : Table::tableInfo().primaryKey) {
            const int index = m_columns->value(table.aliasedName() + QLatin1Char('.') + key, -1);
            if (index < 0 || isSqlNull(m_values[index])) {
                return std::nullopt;
            }
        }
        return read(table);
    }

private:
    // Where the table's columns begin; its columns follow in the order of
    // its description. DataReadException when the result lacks them.
    int firstColumn(const QString &alias, const TableInfo &table) const;

    Columns m_columns;
    QList<SqlValue> m_values;
};
