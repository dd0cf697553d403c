// Conditions of typed queries: an SQL fragment with "?" placeholders and the
// values bound to them, in order. Values never become part of the SQL text.
// Built from Column<T> (column.h) and combined with &&, || and !.
#pragma once

#include "core/database/sql/sql_value.h"

#include <QList>
#include <QString>

class SqlExpr {
public:
    // No condition: a WHERE built from it matches every row.
    SqlExpr() = default;
    // A hand-written condition with placeholders, for what the column
    // helpers do not cover ("instr(lower(name), ?) > 0").
    explicit SqlExpr(QString sql, QList<SqlValue> args = {}) : m_sql(std::move(sql)), m_args(std::move(args)) {}

    bool isEmpty() const { return m_sql.isEmpty(); }
    const QString &sql() const { return m_sql; }
    const QList<SqlValue> &args() const { return m_args; }

    friend SqlExpr operator&&(const SqlExpr &a, const SqlExpr &b) { return combine(a, b, QStringLiteral(" AND ")); }
    friend SqlExpr operator||(const SqlExpr &a, const SqlExpr &b) { return combine(a, b, QStringLiteral(" OR ")); }
    friend SqlExpr operator!(const SqlExpr &a)
    {
        return a.isEmpty() ? a : SqlExpr(QStringLiteral("NOT (") + a.m_sql + QLatin1Char(')'), a.m_args);
    }

private:
    static SqlExpr combine(const SqlExpr &a, const SqlExpr &b, const QString &op)
    {
        if (a.isEmpty()) {
            return b;
        }
        if (b.isEmpty()) {
            return a;
        }
        return SqlExpr(QLatin1Char('(') + a.m_sql + QLatin1Char(')') + op + QLatin1Char('(') + b.m_sql +
                           QLatin1Char(')'),
                       a.m_args + b.m_args);
    }

    QString m_sql;
    QList<SqlValue> m_args;
};

// One ORDER BY term. A term made from a column (Column::asc, Column::desc)
// also names it, so a watched query can order a changed row itself.
struct OrderingTerm {
    QString sql;
    QString table{};  // the alias the column belongs to; empty for other terms
    QString column{};
    bool descending = false;
};
