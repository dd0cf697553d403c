// The order SQLite gives stored values in ORDER BY with the default (BINARY)
// collation: NULL first, then numbers (integers and reals compared by value),
// then texts (compared by their UTF-8 bytes, which is code point order), then
// blobs (by their bytes). A watched query orders a re-read row by this to
// put it where a whole run would.
#pragma once

#include "core/database/sql/sql_value.h"

// Negative, zero or positive as a sorts before, with or after b.
int compareStored(const SqlValue &a, const SqlValue &b);
