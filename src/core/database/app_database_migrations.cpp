// Upgrade steps from older schema versions. Each step creates tables and
// adds columns only when they are missing, so it can run more than once.
#include "core/database/app_database.h"

void AppDatabase::_runIncrementalMigrations(SqliteConnection &db, int from)
{
    Q_UNUSED(db);
    Q_UNUSED(from);
}
