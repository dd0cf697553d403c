// The current row of a running query, read column by column by index, so a
// typed row is built straight from SQLite's cells: no row of column names,
// no copy of a cell the row does not keep. Valid only inside the callback
// that receives it (SqliteConnection::forEachRow).
#pragma once

#include "core/database/sql/sql_value.h"

#include <QByteArrayView>
#include <QString>

struct sqlite3_stmt;

class SqlCursor {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    explicit SqlCursor(sqlite3_stmt *statement) : m_statement(statement) {}

    int columnCount() const;
    QString name(int column) const;
    Type type(int column) const;
    bool isNull(int column) const { return type(column) == Type::Null; }
    // The cell as its storage class gives it; the typed reads below do the
    // same conversions as the SqlValue readers when a cell is of another class.
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The UTF-8 bytes of a TEXT cell, valid until the cursor moves on.
    QByteArrayView utf8(int column) const;
    SqlValue value(int column) const;

private:
    sqlite3_stmt *m_statement;
};
