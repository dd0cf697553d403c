// The list of schema upgrade steps, one per schema version, as data: which
// tables each step creates, which columns it adds and what other work it does.
// SchemaUpgrade runs it; tests read it to build files "as an older release
// wrote them". Nothing here touches a database.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Work of a step beyond creating tables and adding columns, in the order the
// step does it.
enum class UpgradeWork {
    SeedWarehouseStock,
    SeedArticleCatalog,
    SeedDemoClient,
    SeedDemoLicense,
    SeedAdditionalArticleCatalog,
    SeedTechnicianDemoIntervention,
    SeedArticleTargetActivityTypes,
    SeedDemoTechnicians,
    SeedSuperAdminSettings,
    // The legacy category slugs of articles become category names.
    RenameLegacyArticleCategories,
    // warehouse_movements gains its NOT NULL company_code through a rebuild.
    AddWarehouseMovementCompany,
    // article_catalog_items and warehouse_stock_items are rebuilt under their
    // unique keys, duplicates merged first.
    RebuildCatalogAndStockUnderUniqueKeys,
};

struct ColumnAdd {
    QString table;
    QString column;
    // Rows that exist when the column is added take the company of their
    // client (client_id) where that client row exists, not the default.
    bool fromClientCompany = false;
};

struct UpgradeStep {
    int version = 0;
    QStringList creates;
    QList<ColumnAdd> adds;
    QList<UpgradeWork> work;
};

// Every step, in ascending version. Versions without a step are absent.
const QList<UpgradeStep> &upgradeSteps();

// The schema version every file is brought to.
constexpr int currentSchemaVersion = 38;

// The version whose step creates the table; 1 for the tables of the first
// schema, which no step creates.
int tableIntroducedAt(const QString &table);
// The version whose step adds the column (by ALTER TABLE or by a rebuild);
// nullopt for a column that the table had when it was created.
std::optional<int> columnIntroducedAt(const QString &table, const QString &column);
// The version whose rebuild gave the table its unique keys; nullopt for a
// table that had them from its creation.
std::optional<int> uniqueKeysIntroducedAt(const QString &table);

// The legacy category slugs and the names that replace them, in the order the
// renames run.
struct CategoryRename {
    QString legacySlug;
    QString name;
};
const QList<CategoryRename> &legacyArticleCategoryRenames();
