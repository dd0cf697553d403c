// Seed steps of a new database file: the built-in catalogue, the sample
// company and the operator settings row, in this order. Each step writes
// only what is missing, so a re-run on a half-created file completes it; a
// failing step ends the sequence and its error reaches the opening.
#include "core/database/app_database.h"

#include "core/database/seed/database_seeds.h"

void AppDatabase::_seedNewDatabase(SqliteConnection &db)
{
    DatabaseSeeds::_seedArticleCatalog(db);
    DatabaseSeeds::_seedWarehouseStock(db);
    DatabaseSeeds::_seedDemoClient(db);
    DatabaseSeeds::_seedDemoLicense(db);
    DatabaseSeeds::_seedTechnicianDemoIntervention(db);
    DatabaseSeeds::_seedArticleTargetActivityTypes(db);
    DatabaseSeeds::_seedDemoTechnicians(db);
    DatabaseSeeds::_seedSuperAdminSettings(db);
}
