// Column<T>: a column of a table (or of an alias of it) as the where-builder
// sees it. T is the field type without std::optional; values are converted
// to their stored form (bool 1/0, date-time seconds, enumeration name) and
// bound as arguments.
#pragma once

#include "core/database/sql/conversions.h"
#include "core/database/sql/sql_expr.h"
#include "core/database/sql/table_info.h"

template <typename T> class Column {
public:
    Column(QString table, QString name) : m_table(std::move(table)), m_name(std::move(name)) {}

    const QString &tableAlias() const { return m_table; }
    const QString &name() const { return m_name; }
    // "table"."column"
    QString qualifiedSql() const { return quoteIdentifier(m_table) + QLatin1Char('.') + quoteIdentifier(m_name); }

    SqlExpr equals(const T &v) const { return compare(QStringLiteral(" = ?"), v); }
    SqlExpr notEquals(const T &v) const { return compare(QStringLiteral(" <> ?"), v); }
    SqlExpr isSmallerThan(const T &v) const { return compare(QStringLiteral(" < ?"), v); }
    SqlExpr isSmallerOrEqual(const T &v) const { return compare(QStringLiteral(" <= ?"), v); }
    SqlExpr isBiggerThan(const T &v) const { return compare(QStringLiteral(" > ?"), v); }
    SqlExpr isBiggerOrEqual(const T &v) const { return compare(QStringLiteral(" >= ?"), v); }
    SqlExpr isBetween(const T &low, const T &high) const
    {
        return SqlExpr(qualifiedSql() + QStringLiteral(" BETWEEN ? AND ?"),
                       {sqlrow::toSqlValue(low), sqlrow::toSqlValue(high)});
    }
    // An empty list matches nothing (isIn) or everything (isNotIn).
    SqlExpr isIn(const QList<T> &values) const { return inList(values, false); }
    SqlExpr isNotIn(const QList<T> &values) const { return inList(values, true); }
    SqlExpr isNull() const { return SqlExpr(qualifiedSql() + QStringLiteral(" IS NULL")); }
    SqlExpr isNotNull() const { return SqlExpr(qualifiedSql() + QStringLiteral(" IS NOT NULL")); }
    SqlExpr like(const QString &pattern) const
    {
        return SqlExpr(qualifiedSql() + QStringLiteral(" LIKE ?"), {SqlValue(pattern)});
    }
    // For join conditions: this column equals a column of another table.
    SqlExpr equalsColumn(const Column &other) const
    {
        return SqlExpr(qualifiedSql() + QStringLiteral(" = ") + other.qualifiedSql());
    }

    OrderingTerm asc() const { return {qualifiedSql() + QStringLiteral(" ASC"), m_table, m_name, false}; }
    OrderingTerm desc() const { return {qualifiedSql() + QStringLiteral(" DESC"), m_table, m_name, true}; }

private:
    SqlExpr compare(const QString &op, const T &v) const
    {
        return SqlExpr(qualifiedSql() + op, {sqlrow::toSqlValue(v)});
    }
    SqlExpr inList(const QList<T> &values, bool negate) const
    {
        if (values.isEmpty()) {
            return SqlExpr(negate ? QStringLiteral("1") : QStringLiteral("0"));
        }
        QStringList marks;
        QList<SqlValue> args;
        for (const auto &v : values) {
            marks.append(QStringLiteral("?"));
            args.append(sqlrow::toSqlValue(v));
        }
        return SqlExpr(qualifiedSql() + (negate ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
                           marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                       args);
    }

    QString m_table;
    QString m_name;
};
