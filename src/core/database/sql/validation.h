// The check of a row or companion before it is written. It looks only at the
// columns the write carries (for a companion its present values, for a row
// its non-null fields): NULL in a non-nullable column and texts outside
// their length limits fail; when inserting, every required column must be
// carried. Enumeration columns are not examined. On failure it throws
// InvalidDataException with one line per failed column, and the caller
// writes nothing.
#pragma once

#include "core/database/sql/column_values.h"
#include "core/database/sql/sql_value.h"
#include "core/database/sql/table_info.h"

#include <functional>

// describe gives the toString() form of the row or companion, quoted in the
// error; it runs only when the check fails.
void validateIntegrity(const TableInfo &table, const ColumnValues &values, bool isInserting,
                       const std::function<QString()> &describe);
// The same for values by column name.
void validateIntegrity(const TableInfo &table, const SqlColumns &carried, bool isInserting,
                       const QString &describedAs);
