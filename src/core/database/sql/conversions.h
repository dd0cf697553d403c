// How each value kind is stored and read back, and how row fields are
// printed, turned into JSON, compared and hashed. The generated row classes
// and companions call these per field, so every table follows the same rules:
//  - bool: written 1/0; read back false for 0 and true for any other value;
//  - date-time: written as whole seconds since 1970-01-01T00:00:00Z (the
//    fraction dropped toward zero), read back as the same instant in local time;
//  - numbers read back are never wrapped: a REAL outside the range of a
//    64-bit integer, or seconds outside the range of date-times, fail the
//    read as malformed (DataReadException);
//  - enumeration: written as the value's name; an unknown name fails the read;
//  - std::optional<T>: NULL for no value.
#pragma once

#include "core/database/sql/column_values.h"
#include "core/database/sql/enum_traits.h"
#include "core/database/sql/sql_cursor.h"
#include "core/database/sql/sql_exceptions.h"
#include "core/database/sql/sql_value.h"
#include "core/utils/local_time_zone.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

#include <optional>

// Whole Unix seconds of an instant.
qint64 dateTimeToStorage(const QDateTime &value);
// The local date-time of stored Unix seconds; DataReadException when they
// are outside the range of date-times.
QDateTime dateTimeFromStorage(qint64 seconds);
// The same, or nothing when out of range.
std::optional<QDateTime> dateTimeFromStorageChecked(qint64 seconds);
// A double truncated toward zero, or nothing when it is not a finite number
// within the range of qint64.
std::optional<qint64> integerFromDouble(double value);
// "year-month-day hours:minutes:seconds.milliseconds" in local time.
QString formatDateTime(const QDateTime &value);
// Shortest text that reads back as the same double; whole numbers keep ".0".
QString formatDouble(double value);

namespace sqlrow {

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};

// ---- writing

inline SqlValue toSqlValue(qint64 v) { return SqlValue(v); }
inline SqlValue toSqlValue(double v) { return SqlValue(v); }
inline SqlValue toSqlValue(bool v) { return SqlValue(qint64(v ? 1 : 0)); }
inline SqlValue toSqlValue(const QString &v) { return SqlValue(v); }
inline SqlValue toSqlValue(const QDateTime &v) { return SqlValue(dateTimeToStorage(v)); }
template <GeneratedEnum E> SqlValue toSqlValue(E v) { return SqlValue(toName(v)); }
template <typename T> SqlValue toSqlValue(const std::optional<T> &v)
{
    return v ? toSqlValue(*v) : SqlValue();
}

// The same as values that view the field (see ColumnValues): valid as long as
// the row is.
inline ColumnValue columnValue(qint64 v) { return v; }
inline ColumnValue columnValue(double v) { return v; }
inline ColumnValue columnValue(bool v) { return qint64(v ? 1 : 0); }
inline ColumnValue columnValue(const QString &v) { return QStringView(v); }
ColumnValue columnValue(const QString &&) = delete; // would view a temporary
inline ColumnValue columnValue(const QDateTime &v) { return dateTimeToStorage(v); }
template <GeneratedEnum E> ColumnValue columnValue(E v) { return storedName(v); }
template <typename T> ColumnValue columnValue(const std::optional<T> &v)
{
    return v ? columnValue(*v) : ColumnValue();
}

// ---- reading (a NULL never reaches these; see readColumn)

qint64 intFromStorage(const SqlValue &v, const QString &column);
double doubleFromStorage(const SqlValue &v, const QString &column);
QString textFromStorage(const SqlValue &v, const QString &column);
QDateTime dateTimeFromStorage(const SqlValue &v, const QString &column);

template <typename T> T fromStorage(const SqlValue &v, const QString &column)
{
    if constexpr (std::is_same_v<T, qint64>) {
        return intFromStorage(v, column);
    } else if constexpr (std::is_same_v<T, double>) {
        return doubleFromStorage(v, column);
    } else if constexpr (std::is_same_v<T, bool>) {
        return intFromStorage(v, column) != 0;
    } else if constexpr (std::is_same_v<T, QString>) {
        return textFromStorage(v, column);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return dateTimeFromStorage(v, column);
    } else {
        static_assert(GeneratedEnum<T>, "unsupported column type");
        return fromName<T>(textFromStorage(v, column));
    }
}

// Reads the cell of one column of a result row, "prefix.column" when a
// prefix is given. A missing cell, or NULL in a non-nullable column, fails.
const SqlValue &cell(const SqlRow &row, const QString &prefix, const QString &column);

template <typename T> T readColumn(const SqlRow &row, const QString &prefix, const QString &column)
{
    const SqlValue &v = cell(row, prefix, column);
    if constexpr (IsOptional<T>::value) {
        if (isSqlNull(v)) {
            return std::nullopt;
        }
        return fromStorage<typename T::value_type>(v, column);
    } else {
        if (isSqlNull(v)) {
            throw DataReadException(QStringLiteral("Column \"%1\" is not nullable, but the database holds NULL")
                                        .arg(prefix.isEmpty() ? column : prefix + QLatin1Char('.') + column));
        }
        return fromStorage<T>(v, column);
    }
}

// The same reads by column index, from a cell of a running query (SqlCursor)
// or of a kept row (SqlValueRow); a cell of the expected storage class is
// taken as it is, any other goes the SqlValue way above. column names the
// column in error messages.
[[noreturn]] void nullInNonNullable(const char *column);

// A kept row of cells read with the interface of SqlCursor.
class SqlValueRow {
public:
    explicit SqlValueRow(const QList<SqlValue> &values) : m_values(values) {}
    SqlCursor::Type type(int column) const
    {
        static constexpr SqlCursor::Type types[] = {SqlCursor::Type::Null, SqlCursor::Type::Integer,
                                                    SqlCursor::Type::Real, SqlCursor::Type::Text,
                                                    SqlCursor::Type::Blob};
        return types[m_values[column].index()];
    }
    bool isNull(int column) const { return isSqlNull(m_values[column]); }
    qint64 integer(int column) const { return std::get<qint64>(m_values[column]); }
    double real(int column) const { return std::get<double>(m_values[column]); }
    QString text(int column) const { return std::get<QString>(m_values[column]); }
    const SqlValue &value(int column) const { return m_values[column]; }

private:
    const QList<SqlValue> &m_values;
};

template <typename T, typename Cells> T cellFromStorage(const Cells &row, int index, const char *column)
{
    const SqlCursor::Type type = row.type(index);
    if constexpr (std::is_same_v<T, qint64>) {
        return type == SqlCursor::Type::Integer ? row.integer(index)
                                                : intFromStorage(row.value(index), QLatin1String(column));
    } else if constexpr (std::is_same_v<T, double>) {
        return type == SqlCursor::Type::Real      ? row.real(index)
               : type == SqlCursor::Type::Integer ? double(row.integer(index))
                                                  : doubleFromStorage(row.value(index), QLatin1String(column));
    } else if constexpr (std::is_same_v<T, bool>) {
        return cellFromStorage<qint64>(row, index, column) != 0;
    } else if constexpr (std::is_same_v<T, QString>) {
        return type == SqlCursor::Type::Text ? row.text(index)
                                             : textFromStorage(row.value(index), QLatin1String(column));
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return dateTimeFromStorage(type == SqlCursor::Type::Integer ? SqlValue(row.integer(index)) : row.value(index),
                                   QLatin1String(column));
    } else {
        static_assert(GeneratedEnum<T>, "unsupported column type");
        if (type == SqlCursor::Type::Text) {
            if constexpr (requires { row.utf8(index); }) {
                return fromNameUtf8<T>(row.utf8(index));
            } else {
                return fromName<T>(row.text(index));
            }
        }
        return fromName<T>(textFromStorage(row.value(index), QLatin1String(column)));
    }
}

template <typename T, typename Cells> T readCell(const Cells &row, int index, const char *column)
{
    if constexpr (IsOptional<T>::value) {
        if (row.isNull(index)) {
            return std::nullopt;
        }
        return cellFromStorage<typename T::value_type>(row, index, column);
    } else {
        if (row.isNull(index)) {
            nullInNonNullable(column);
        }
        return cellFromStorage<T>(row, index, column);
    }
}

// ---- text form of toString()

inline QString formatValue(qint64 v) { return QString::number(v); }
inline QString formatValue(double v) { return formatDouble(v); }
inline QString formatValue(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString formatValue(const QString &v) { return v; }
inline QString formatValue(const QDateTime &v) { return formatDateTime(v); }
template <GeneratedEnum E> QString formatValue(E v) { return toString(v); }
template <typename T> QString formatValue(const std::optional<T> &v)
{
    return v ? formatValue(*v) : QStringLiteral("null");
}

// ---- toJson(): date-times as integer milliseconds, enumerations by name

inline QJsonValue jsonValue(qint64 v) { return QJsonValue(v); }
inline QJsonValue jsonValue(double v) { return QJsonValue(v); }
inline QJsonValue jsonValue(bool v) { return QJsonValue(v); }
inline QJsonValue jsonValue(const QString &v) { return QJsonValue(v); }
inline QJsonValue jsonValue(const QDateTime &v) { return QJsonValue(v.toMSecsSinceEpoch()); }
template <GeneratedEnum E> QJsonValue jsonValue(E v) { return QJsonValue(toName(v)); }
template <typename T> QJsonValue jsonValue(const std::optional<T> &v)
{
    return v ? jsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// ---- equality and hashing of fields

// Date-times are equal when they are the same instant in the same kind of
// zone (UTC or not); everything else compares by value.
inline bool sameValue(const QDateTime &a, const QDateTime &b)
{
    return a == b && (a.timeSpec() == Qt::UTC) == (b.timeSpec() == Qt::UTC);
}
template <typename T> bool sameValue(const T &a, const T &b)
{
    return a == b;
}
template <typename T> bool sameValue(const std::optional<T> &a, const std::optional<T> &b)
{
    return a.has_value() == b.has_value() && (!a || sameValue(*a, *b));
}

template <typename T> size_t hashValue(const T &v, size_t seed)
{
    if constexpr (std::is_enum_v<T>) {
        return qHash(static_cast<std::underlying_type_t<T>>(v), seed);
    } else {
        return qHash(v, seed);
    }
}
template <typename T> size_t hashValue(const std::optional<T> &v, size_t seed)
{
    return v ? hashValue(*v, seed) : qHash(0x6e756c6cU, seed);
}

// Hashes fields in order, each step mixing the previous result in.
class HashCombiner {
public:
    explicit HashCombiner(size_t seed) : m_hash(seed) {}
    template <typename T> HashCombiner &add(const T &v)
    {
        m_hash ^= hashValue(v, 0) + 0x9e3779b97f4a7c15ULL + (m_hash << 6) + (m_hash >> 2);
        return *this;
    }
    size_t result() const { return m_hash; }

private:
    size_t m_hash;
};

// ---- companions

// Present values print as in the row's form; absent ones as this marker.
inline QString absentMarker()
{
    return QStringLiteral("<absent>");
}

} // namespace sqlrow
