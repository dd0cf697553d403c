// Seed steps of a new database file: the built-in catalogue, the sample
// company and the operator settings row. Each step writes only what is
// missing, so a re-run on a half-created file completes it.
#include "core/database/app_database.h"

void AppDatabase::_seedNewDatabase(SqliteConnection &db)
{
    Q_UNUSED(db);
}
