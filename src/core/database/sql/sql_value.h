// The values that travel between the program and SQLite: bound statement
// arguments and the cells of result rows. Also the two containers built from
// them: SqlColumns (column name -> value, in column order, for writes) and
// SqlRow (column name -> value, one row of a query result).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <variant>

// NULL, INTEGER, REAL, TEXT or BLOB.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

inline bool isSqlNull(const SqlValue &value)
{
    return std::holds_alternative<std::monostate>(value);
}

// One statement text with its bound arguments, in placeholder order. A raw
// statement is SQL that the program did not build from a table description:
// the kind of its writes is not known, so each table it writes counts as
// written in an unknown way. A statement that changes row ids (an update of
// a row key) cannot be followed row by row either.
struct SqlStatement {
    QString sql{};
    QList<SqlValue> args{};
    bool raw = false;
    bool changesRowIds = false;
};

// A readable form for diagnostics and test failure messages.
QString sqlValueDebugText(const SqlValue &value);

// One result row, keyed by the result column names ("id", or "t.id" for
// queries that prefix the columns of several tables).
using SqlRow = QHash<QString, SqlValue>;

// Column values of a write, in column order. Inserting a name that is already
// there replaces its value in place.
class SqlColumns {
public:
    using Entry = std::pair<QString, SqlValue>;

    void insert(const QString &name, SqlValue value);
    bool contains(const QString &name) const { return find(name) != nullptr; }
    const SqlValue *find(const QString &name) const;
    // The value of the column; NULL when the column is not carried.
    SqlValue value(const QString &name) const;
    QStringList names() const;
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return m_entries.cend(); }

    bool operator==(const SqlColumns &other) const = default;

private:
    QList<Entry> m_entries;
};
