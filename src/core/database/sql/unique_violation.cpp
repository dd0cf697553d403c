/*
 * Compares extended result codes, because plain SQLITE_CONSTRAINT also covers NOT NULL and CHECK
 * failures.
 */
#include "core/database/sql/unique_violation.h"

#include <sqlite3.h>

bool isUniqueViolation(const SqliteException &error)
{
    return error.extendedCode() == SQLITE_CONSTRAINT_UNIQUE || error.extendedCode() == SQLITE_CONSTRAINT_PRIMARYKEY;
}
