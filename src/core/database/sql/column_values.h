// The values of one write by column index of its table, each present or
// absent: what a companion carries (its present values) or a row (its
// non-null fields). Filled by the generated writeValues() in one pass, and
// read by validation and statement building by index, never by name.
//
// A value views the row it was read from: numbers are held, texts are views
// of the row's own strings (or of an enumeration's name table). Reading a
// row that way copies no string and changes no reference count, so the
// values are valid only as long as the row is; ownedValue() makes a value
// that stands alone.
#pragma once

#include "core/database/sql/sql_value.h"

#include <QByteArrayView>
#include <QLatin1String>
#include <QStringView>
#include <QVarLengthArray>

#include <variant>

// NULL, INTEGER, REAL, TEXT (UTF-16, or Latin-1 for an enumeration's name)
// or BLOB.
using ColumnValue = std::variant<std::monostate, qint64, double, QStringView, QLatin1String, QByteArrayView>;

// A value that views value's own data.
ColumnValue viewOf(const SqlValue &value);
// The value with its own copy of what it views.
SqlValue ownedValue(const ColumnValue &value);

class ColumnValues {
public:
    // A table has at most this many columns (one bit each in a mask).
    static constexpr int kMaxColumns = 64;

    explicit ColumnValues(int columnCount) : m_values(columnCount) { Q_ASSERT(columnCount <= kMaxColumns); }

    int size() const { return int(m_values.size()); }
    void set(int column, ColumnValue value)
    {
        m_values[column] = value;
        m_present |= bit(column);
    }
    bool isPresent(int column) const { return (m_present & bit(column)) != 0; }
    const ColumnValue &at(int column) const { return m_values[column]; }
    // Bit i set: column i is present.
    quint64 presentMask() const { return m_present; }

    static quint64 bit(int column) { return quint64(1) << column; }

private:
    QVarLengthArray<ColumnValue, 32> m_values;
    quint64 m_present = 0;
};
