// The upgrade steps of every schema version up to the current one.
#include "core/database/schema_upgrade_steps.h"

namespace {

using W = UpgradeWork;

// Describes a column that a step adds without tying its value to the client's company. The final
// false is the only difference from addFromClientCompany, so picking the wrong helper compiles
// without complaint and changes what existing rows receive.
ColumnAdd add(const char *table, const char *column)
{
    return ColumnAdd{QString::fromLatin1(table), QString::fromLatin1(column), false};
}

// Same as add, but the final true marks a column whose value comes from the company of the row's
// client. It suits only tables whose rows lead to a client; here those are tickets in step 11 and
// client_contract_stations in step 18.
ColumnAdd addFromClientCompany(const char *table, const char *column)
{
    return ColumnAdd{QString::fromLatin1(table), QString::fromLatin1(column), true};
}

QList<UpgradeStep> buildSteps()
{
    // Each entry reads: version, tables to create, columns to add, extra work. Keep versions
    // ascending, because the lookups below return the first match. Gaps are allowed: no entry
    // exists for 25, 32 to 34 or 37, so a file at version 24 continues with step 26.
    return {
        {2,
         {"interventions", "intervention_activities", "intervention_stations", "warehouse_stock_items",
          "warehouse_movements"},
         {},
         {W::SeedWarehouseStock}},
        {3,
         {"clients", "article_catalog_items"},
         {add("interventions", "client_id"), add("interventions", "assigned_technician"),
          add("interventions", "scheduled_at"), add("interventions", "approval_status"),
          add("interventions", "approved_at"), add("interventions", "rejection_note")},
         {W::SeedArticleCatalog, W::SeedDemoClient}},
        {4, {"tickets", "ticket_messages"}, {}, {W::SeedDemoLicense}},
        {5,
         {},
         {add("article_catalog_items", "category"), add("clients", "city"), add("clients", "province"),
          add("clients", "latitude"), add("clients", "longitude"), add("clients", "contact_name"),
          add("clients", "contact_phone"), add("interventions", "client_contact_name"),
          add("interventions", "client_contact_phone")},
         {W::SeedAdditionalArticleCatalog}},
        {6, {}, {add("clients", "login_email"), add("clients", "login_password")}, {}},
        {7, {}, {}, {W::SeedTechnicianDemoIntervention}},
        {8, {}, {add("intervention_activities", "selected_article_code")}, {}},
        {9,
         {"client_contract_stations", "adulticide_campaigns", "larvicide_campaigns", "larvicide_points"},
         {add("article_catalog_items", "target_activity_type"),
          add("intervention_stations", "selected_article_code")},
         {W::SeedArticleTargetActivityTypes}},
        {10, {"technicians"}, {}, {W::SeedDemoTechnicians}},
        {11,
         {},
         {add("company_licenses", "admin_email"), add("company_licenses", "admin_password"),
          add("article_catalog_items", "company_code"), add("warehouse_stock_items", "company_code"),
          addFromClientCompany("tickets", "company_code")},
         {}},
        {12, {"pending_uploads"}, {}, {}},
        {13, {}, {add("pending_uploads", "direction")}, {}},
        {14, {"pending_deletions"}, {}, {}},
        {15, {"client_documents", "company_material_safety_sheets"}, {}, {}},
        {16, {"article_categories"}, {}, {W::RenameLegacyArticleCategories}},
        {17, {}, {add("client_contract_stations", "article_code")}, {}},
        {18, {}, {addFromClientCompany("client_contract_stations", "company_code")}, {}},
        {19, {"company_branding_settings", "company_certifications", "app_releases"}, {}, {}},
        {20, {}, {add("clients", "notes")}, {}},
        {21,
         {},
         {add("article_catalog_items", "critical_stock_threshold"),
          add("client_contract_stations", "qr_code_value")},
         {W::AddWarehouseMovementCompany}},
        {22, {"technician_attendances", "technician_expenses"}, {}, {}},
        {23, {"company_attendance_settings"}, {}, {}},
        {24, {"company_vehicles"}, {}, {}},
        {26, {"company_payroll_settings"}, {}, {}},
        {27, {"super_admin_settings"}, {}, {W::SeedSuperAdminSettings}},
        {28, {"pending_pushes"}, {}, {W::RebuildCatalogAndStockUnderUniqueKeys}},
        {29,
         {"company_holidays"},
         {add("company_attendance_settings", "holiday_country_code"),
          add("company_attendance_settings", "holiday_subdivision_code"),
          add("company_attendance_settings", "holidays_checked_at")},
         {}},
        {30, {}, {add("clients", "language")}, {}},
        {31, {}, {add("company_licenses", "demo_rows")}, {}},
        {35, {}, {add("app_releases", "file_ready_at")}, {}},
        {36, {}, {add("company_licenses", "deletion_scheduled_for")}, {}},
        {38, {"custom_activity_types", "intervention_custom_activities"}, {}, {}},
    };
}

} // namespace

const QList<UpgradeStep> &upgradeSteps()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference
    // and pointers into the list.
    static const QList<UpgradeStep> steps = buildSteps();
    return steps;
}

int tableIntroducedAt(const QString &table)
{
    for (const auto &step : upgradeSteps()) {
        // The comparison is exact and case-sensitive: "clients" gives 3, while "Clients" would
        // fall through to 1.
        if (step.creates.contains(table)) {
            return step.version;
        }
    }
    // A table that no step creates counts as part of version 1, as company_licenses does. A
    // misspelled name also ends here, so 1 does not prove that the table exists.
    return 1;
}

std::optional<int> columnIntroducedAt(const QString &table, const QString &column)
{
    for (const auto &step : upgradeSteps()) {
        for (const auto &a : step.adds) {
            // Both names must match because several tables gain a company_code at different
            // versions: tickets gives 11, client_contract_stations gives 18.
            if (a.table == table && a.column == column) {
                return step.version;
            }
        }
        // Step 21 adds this column through a work item, so it is absent from the adds list.
        // Without this case the lookup would return no version for
        // warehouse_movements.company_code instead of 21.
        if (step.work.contains(UpgradeWork::AddWarehouseMovementCompany) &&
            table == QLatin1String("warehouse_movements") && column == QLatin1String("company_code")) {
            return step.version;
        }
    }
    // No step adds the column. It may have come with its table or be unknown; the result does not
    // tell these apart.
    return std::nullopt;
}

std::optional<int> uniqueKeysIntroducedAt(const QString &table)
{
    for (const auto &step : upgradeSteps()) {
        // The work item carries no table names, so the two are repeated here and must stay in line
        // with what the rebuild covers. Both give 28.
        if (step.work.contains(UpgradeWork::RebuildCatalogAndStockUnderUniqueKeys) &&
            (table == QLatin1String("article_catalog_items") ||
             table == QLatin1String("warehouse_stock_items"))) {
            return step.version;
        }
    }
    return std::nullopt;
}

const QList<CategoryRename> &legacyArticleCategoryRenames()
{
    // Pairs run from old value to new value. Some differ only in case, such as "altro" and
    // "Altro", so matching must be case-sensitive to tell them apart. No new value equals an old
    // one, so the pairs can be applied in any order without one rename feeding another.
    static const QList<CategoryRename> renames{
        {QStringLiteral("insetticidi"), QStringLiteral("Insetticidi")},
        {QStringLiteral("lampadeUv"), QStringLiteral("Lampade UV")},
        {QStringLiteral("larvicidi"), QStringLiteral("Larvicidi")},
        {QStringLiteral("piastreTrappoleCatturaMultipla"),
         QStringLiteral("Piastre Trappole a Cattura Multipla")},
        {QStringLiteral("schiumogeni"), QStringLiteral("Schiumogeni")},
        {QStringLiteral("altro"), QStringLiteral("Altro")},
    };
    return renames;
}
