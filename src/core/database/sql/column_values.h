// The values of one write by column index of its table, each present or
// absent: what a companion carries (its present values) or a row (its
// non-null fields). Filled by the generated writeValues() in one pass, and
// read by validation and statement building by index, never by name.
#pragma once

#include "core/database/sql/sql_value.h"

#include <QVarLengthArray>

class ColumnValues {
public:
    // A table has at most this many columns (one bit each in a mask).
    static constexpr int kMaxColumns = 64;

    explicit ColumnValues(int columnCount) : m_values(columnCount) { Q_ASSERT(columnCount <= kMaxColumns); }

    int size() const { return int(m_values.size()); }
    void set(int column, SqlValue value)
    {
        m_values[column] = std::move(value);
        m_present |= bit(column);
    }
    bool isPresent(int column) const { return (m_present & bit(column)) != 0; }
    const SqlValue &at(int column) const { return m_values[column]; }
    SqlValue take(int column) { return std::move(m_values[column]); }
    // Bit i set: column i is present.
    quint64 presentMask() const { return m_present; }

    static quint64 bit(int column) { return quint64(1) << column; }

private:
    QVarLengthArray<SqlValue, 32> m_values;
    quint64 m_present = 0;
};
