// Errors of the SQL layer. All carry their text as a QString and as what().
//  - SqliteException: SQLite refused or failed a statement (constraint
//    violations included); carries SQLite's extended result code.
//  - DataReadException: a stored value cannot become a row field (NULL in a
//    non-nullable column, an enumeration name the type does not have).
//  - InvalidDataException: a row or companion failed validation before a
//    write; nothing was written.
#pragma once

#include <QString>

#include <exception>

class SqlError : public std::exception {
public:
    explicit SqlError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

class SqliteException : public SqlError {
public:
    SqliteException(int extendedCode, QString message) : SqlError(std::move(message)), m_code(extendedCode) {}
    // SQLite's extended result code (SQLITE_CONSTRAINT_UNIQUE, ...).
    int extendedCode() const { return m_code; }
    // The primary result code (SQLITE_CONSTRAINT, ...).
    int primaryCode() const { return m_code & 0xff; }

private:
    int m_code;
};

class DataReadException : public SqlError {
public:
    using SqlError::SqlError;
};

class InvalidDataException : public SqlError {
public:
    using SqlError::SqlError;
};
