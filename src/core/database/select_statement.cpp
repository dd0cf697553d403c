// SQL text of typed SELECT statements.
#include "core/database/select_statement.h"

namespace {

void appendPrefixedColumns(const TableInfo &table, QStringList &columns)
{
    for (const auto &column : table.columns) {
        columns.append(quoteIdentifier(table.aliasedName) + QLatin1Char('.') + quoteIdentifier(column.name) +
                       QStringLiteral(" AS ") + quoteIdentifier(table.aliasedName + QLatin1Char('.') + column.name));
    }
}

} // namespace

SqlStatement SelectQuery::toStatement() const
{
    SqlStatement statement;
    QString sql = QStringLiteral("SELECT ");
    if (joins.isEmpty()) {
        // Named in the order of the description, which a file upgraded by
        // ALTER TABLE need not share: rows are read by column index.
        QStringList columns;
        for (const auto &column : from.columns) {
            columns.append(quoteIdentifier(from.aliasedName) + QLatin1Char('.') + quoteIdentifier(column.name));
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
    if (!orderBy.isEmpty()) {
        QStringList terms;
        for (const auto &term : orderBy) {
            terms.append(term.sql);
        }
        sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    if (limit || offset) {
        sql += QStringLiteral(" LIMIT ?");
        statement.args.append(SqlValue(limit.value_or(-1)));
        if (offset) {
            sql += QStringLiteral(" OFFSET ?");
            statement.args.append(SqlValue(*offset));
        }
    }
    statement.sql = sql;
    return statement;
}

QStringList SelectQuery::readTables() const
{
    QStringList tables{from.entityName};
    for (const auto &join : joins) {
        if (!tables.contains(join.table.entityName)) {
            tables.append(join.table.entityName);
        }
    }
    return tables;
}
