// SQL text of typed SELECT statements.
#include "core/database/select_statement.h"

#include "core/database/sql/sql_exceptions.h"

namespace {

// Turns a SelectQuery into SQL text with the arguments for its placeholders, and finds a table's
// cells in a joined result. toStatement and rowsStatement both end in buildSelect, which writes
// the clauses in SQL order and appends each clause's arguments in the same pass, so the nth
// argument belongs to the nth question mark. Joined columns are named by alias and column here,
// and TypedResult looks its cells up under names of that form.
void appendPrefixedColumns(const TableInfo &table, QStringList &columns)
{
    for (const auto &column : table.columns) {
        // Alias and column are quoted separately before AS but as one identifier after it: alias t
        // with column id gives "t"."id" AS "t.id".
        columns.append(quoteIdentifier(table.aliasedName) + QLatin1Char('.') + quoteIdentifier(column.name) +
                       QStringLiteral(" AS ") + quoteIdentifier(table.aliasedName + QLatin1Char('.') + column.name));
    }
}

QString rowIdSql(const TableInfo &table)
{
    return quoteIdentifier(table.aliasedName) + QStringLiteral(".rowid");
}

SqlStatement buildSelect(const SelectQuery &query, bool rowIdColumn, bool rowIdOrder)
{
    const TableInfo &from = query.from;
    const QList<JoinClause> &joins = query.joins;
    const SqlExpr &where = query.where;
    const QList<OrderingTerm> &orderBy = query.orderBy;
    const std::optional<qint64> &limit = query.limit;
    const std::optional<qint64> &offset = query.offset;
    SqlStatement statement;
    QString sql = QStringLiteral("SELECT ");
    if (joins.isEmpty()) {
        // Named in the order of the description, which a file upgraded by
        // ALTER TABLE need not share: rows are read by column index.
        QStringList columns;
        for (const auto &column : from.columns) {
            columns.append(quoteIdentifier(from.aliasedName) + QLatin1Char('.') + quoteIdentifier(column.name));
        }
        // Placed after the table's columns, so their indexes are the same with and without it. The
        // join branch ignores this flag.
        if (rowIdColumn) {
            columns.append(rowIdSql(from));
        }
        sql += columns.join(QStringLiteral(", "));
    } else {
        QStringList columns;
        appendPrefixedColumns(from, columns);
        for (const auto &join : joins) {
            appendPrefixedColumns(join.table, columns);
        }
        sql += columns.join(QStringLiteral(", "));
    }
    sql += QStringLiteral(" FROM ") + tableReferenceSql(from);
    for (const auto &join : joins) {
        sql += QLatin1Char(' ') + join.kind + QLatin1Char(' ') + tableReferenceSql(join.table);
        if (!join.on.isEmpty()) {
            sql += QStringLiteral(" ON ") + join.on.sql();
            statement.args += join.on.args();
        }
    }
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where.sql();
        statement.args += where.args();
    }
    QStringList terms;
    for (const auto &term : orderBy) {
        terms.append(term.sql);
    }
    // Coming after the caller's terms, the row id only decides between ties; without other terms
    // it is the whole ordering.
    if (rowIdOrder) {
        terms.append(rowIdSql(from));
    }
    if (!terms.isEmpty()) {
        sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    if (limit || offset) {
        sql += QStringLiteral(" LIMIT ?");
        // SQLite accepts OFFSET only after LIMIT, and a negative limit means no limit. An offset
        // of 20 alone therefore binds -1 and then 20.
        statement.args.append(SqlValue(limit.value_or(-1)));
        if (offset) {
            sql += QStringLiteral(" OFFSET ?");
            statement.args.append(SqlValue(*offset));
        }
    }
    statement.sql = sql;
    return statement;
}

} // namespace

SqlStatement SelectQuery::toStatement(bool withRowId) const
{
    return buildSelect(*this, withRowId, withRowId);
}

SqlStatement SelectQuery::rowsStatement(const QList<qint64> &rowIds) const
{
    // The changes go to a copy, so this query keeps its own ordering, limit and offset.
    SelectQuery rows = *this;
    rows.orderBy.clear();
    rows.limit.reset();
    rows.offset.reset();
    QStringList marks;
    QList<SqlValue> ids;
    for (const qint64 id : rowIds) {
        marks.append(QStringLiteral("?"));
        ids.append(SqlValue(id));
    }
    // Row ids 4 and 9 add IN (?, ?) with both bound as arguments. An empty list gives IN (), which
    // SQLite accepts and which matches no row.
    rows.where = where && SqlExpr(rowIdSql(from) + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) +
                                      QLatin1Char(')'),
                                  ids);
    return buildSelect(rows, true, false);
}

QStringList SelectQuery::readTables() const
{
    QStringList tables{from.entityName};
    for (const auto &join : joins) {
        // Compares table names rather than aliases, so a table joined to itself is listed once.
        if (!tables.contains(join.table.entityName)) {
            tables.append(join.table.entityName);
        }
    }
    return tables;
}

SqlRow TypedResult::rawRow() const
{
    SqlRow row;
    for (auto it = m_columns->cbegin(); it != m_columns->cend(); ++it) {
        row.insert(it.key(), m_values[it.value()]);
    }
    return row;
}

int TypedResult::firstColumn(const QString &alias, const TableInfo &table) const
{
    // Only the first column is looked up by name; the others are taken to follow it in description
    // order, as appendPrefixedColumns writes them. With the first at index 5 and three columns,
    // the row needs at least 8 values.
    const int first = m_columns->value(alias + QLatin1Char('.') + table.columns.first().name, -1);
    if (first < 0 || first + table.columns.size() > m_values.size()) {
        throw DataReadException(QStringLiteral("The result has no columns of \"%1\"").arg(alias));
    }
    return first;
}
