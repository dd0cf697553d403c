// Whether SQLite refused a row because it repeats a stored one: a unique key
// or the primary key. For callers that tell the user which value clashed;
// everything else about the failure stays in the SqliteException.
#pragma once

#include "core/database/sql/sql_exceptions.h"

bool isUniqueViolation(const SqliteException &error);
