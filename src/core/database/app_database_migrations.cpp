// The upgrade callback of AppDatabase: SchemaUpgrade over the opening
// connection, printing through the debug print hook and running the seed
// steps at the versions the step list names.
#include "core/database/app_database.h"

#include "core/database/schema_upgrade.h"
#include "core/database/seed/database_seeds.h"
#include "core/database/tables/registry.h"

#include <QDebug>

namespace {

void print(const QString &text)
{
    qDebug().noquote() << text;
}

// Runs the seed function that belongs to a step of the upgrade list. The switch has no default
// label, so the compiler can warn when a new UpgradeWork value is not handled here.
void runSeed(SqliteConnection &db, UpgradeWork seed)
{
    switch (seed) {
    case UpgradeWork::SeedWarehouseStock:
        return DatabaseSeeds::_seedWarehouseStock(db);
    case UpgradeWork::SeedArticleCatalog:
        return DatabaseSeeds::_seedArticleCatalog(db);
    case UpgradeWork::SeedDemoClient:
        return DatabaseSeeds::_seedDemoClient(db);
    case UpgradeWork::SeedDemoLicense:
        return DatabaseSeeds::_seedDemoLicense(db);
    case UpgradeWork::SeedAdditionalArticleCatalog:
        return DatabaseSeeds::_seedAdditionalArticleCatalog(db);
    case UpgradeWork::SeedTechnicianDemoIntervention:
        return DatabaseSeeds::_seedTechnicianDemoIntervention(db);
    case UpgradeWork::SeedArticleTargetActivityTypes:
        return DatabaseSeeds::_seedArticleTargetActivityTypes(db);
    case UpgradeWork::SeedDemoTechnicians:
        return DatabaseSeeds::_seedDemoTechnicians(db);
    case UpgradeWork::SeedSuperAdminSettings:
        return DatabaseSeeds::_seedSuperAdminSettings(db);
    // These steps are not seeds: they leave the switch and reach the throw below, so passing one
    // here fails loudly instead of being skipped.
    case UpgradeWork::RenameLegacyArticleCategories:
    case UpgradeWork::AddWarehouseMovementCompany:
    case UpgradeWork::RebuildCatalogAndStockUnderUniqueKeys:
        break;
    }
    throw SqlError(QStringLiteral("Not a seed step"));
}

SchemaUpgrade schemaUpgrade(SqliteConnection &db)
{
    // The seed callback holds db by reference, so the returned object must not outlive the
    // connection. Both callers below use it as a temporary within one statement.
    return SchemaUpgrade(
        db, print, [&db](UpgradeWork seed) { runSeed(db, seed); }, registeredTable);
}

} // namespace

int AppDatabase::_upgradeDatabase(SqliteConnection &db, int from, int to)
{
    // Only the version from the result is passed on, so a caller has to compare it with `to` to
    // notice that the upgrade stopped early.
    return schemaUpgrade(db).upgrade(from, to).version;
}

void AppDatabase::_runIncrementalMigrations(SqliteConnection &db, int from)
{
    schemaUpgrade(db)._runIncrementalMigrations(from);
}
