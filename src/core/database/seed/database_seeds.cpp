// The seed steps: each tests what exists and writes what is missing.
#include "core/database/seed/database_seeds.h"

#include "core/database/seed/seed_data.h"
#include "core/database/sql/sqlite_connection.h"
#include "core/database/sql/statements.h"
#include "core/database/tables/article_catalog_items.h"
#include "core/database/tables/clients.h"
#include "core/database/tables/company_licenses.h"
#include "core/database/tables/intervention_activities.h"
#include "core/database/tables/intervention_stations.h"
#include "core/database/tables/interventions.h"
#include "core/database/tables/super_admin_settings.h"
#include "core/database/tables/technicians.h"
#include "core/database/tables/warehouse_stock_items.h"
#include "platform/clock.h"

#include <QTime>

namespace {

// Fills a database with the built-in articles, their stock and the sample company's rows, even
// when some of them are already there. Each inserting step turns constants from the seed data into
// a row companion and passes it to insertRow, after a lookup with anyRow or in a mode that lets
// SQLite skip conflicting rows. The step for target activity types updates rows instead, so it
// needs a filled catalogue. Rows that belong together are wrapped in allOrNothing. The steps share
// nothing but the connection and this company code.
const QString kDemo = QString::fromLatin1(seed::kDemoCompanyCode);

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The returned id describes the new row only if a row was really inserted. With InsertOrIgnore, a
// skipped row leaves SQLite's last insert id at some earlier insert, so the callers that use that
// mode discard the result.
template <TableData T>
qint64 insertRow(SqliteConnection &db, const T &data, InsertMode mode = InsertMode::Insert)
{
    const RowInsert insert = rowInsert(data, mode);
    db.executeRow(insert.sql, insert.values);
    return insert.id ? *insert.id : db.lastInsertRowId();
}

// True when the query finds at least one row.
bool anyRow(SqliteConnection &db, const SelectQuery &query)
{
    // EXISTS yields exactly one row holding 0 or 1, even when the inner query finds nothing, so
    // first() has a row to read. The inner arguments are passed on unchanged because the wrapper
    // adds no placeholders of its own.
    const SqlStatement select = query.toStatement();
    const QList<SqlRow> result =
        db.query(QStringLiteral("SELECT EXISTS (") + select.sql + QStringLiteral(") AS found"), select.args);
    return std::get<qint64>(result.first().value(QStringLiteral("found"))) != 0;
}

template <typename Table> bool anyRow(SqliteConnection &db, const Table &table, const SqlExpr &where)
{
    SelectQuery query;
    query.from = table.aliasedInfo();
    query.where = where;
    query.limit = 1;
    return anyRow(db, query);
}

// Runs body as one unit: all of its writes or, when it throws, none. A
// savepoint rather than BEGIN, so that it also nests inside the transaction
// of an upgrade step.
template <typename Body> void allOrNothing(SqliteConnection &db, Body body)
{
    db.execute(QStringLiteral("SAVEPOINT seed_step"));
    try {
        body();
    } catch (...) {
        // ROLLBACK TO undoes the writes but leaves the savepoint open, so RELEASE must follow;
        // without it the savepoint would stay on SQLite's stack and keep its transaction open.
        try {
            db.execute(QStringLiteral("ROLLBACK TO seed_step"));
            db.execute(QStringLiteral("RELEASE seed_step"));
        } catch (...) {
            // The first error is the one worth reporting.
        }
        // The inner handler has ended by now, so this rethrows the exception from body with its
        // type intact.
        throw;
    }
    // With no outer transaction this release commits the writes. Inside an upgrade step it only
    // merges them into the outer transaction, which can still undo them.
    db.execute(QStringLiteral("RELEASE seed_step"));
}

// Leaves the target activity type unset; _seedArticleTargetActivityTypes fills it in separately.
ArticleCatalogItemsCompanion articleRow(const ArticleSeedEntry &entry)
{
    return ArticleCatalogItemsCompanion::insert(entry.code, entry.name,
                                                {
                                                    .companyCode = kDemo,
                                                    .category = entry.category,
                                                    .photoPlaceholder = entry.photoAsset,
                                                    .registrationNumber = entry.registrationNumber,
                                                    .activeIngredient = entry.activeIngredient,
                                                    .standardDose = entry.standardDose,
                                                    .unit = entry.unit,
                                                });
}

// The quantity is the same number whatever the unit: 5000 g for ART-RAT-01 but 5000 pz for
// ART-MON-01.
WarehouseStockItemsCompanion stockRow(const ArticleSeedEntry &entry)
{
    return WarehouseStockItemsCompanion::insert(entry.code, entry.name, entry.unit,
                                                {
                                                    .companyCode = kDemo,
                                                    .quantityOnHand = seed::kBuiltInStockQuantity,
                                                });
}

} // namespace

// Leaves the test for existing rows to SQLite, which skips an insert that would break a unique
// key. A second run therefore adds nothing only while the table has a key that covers the article;
// without one, it would insert all the articles again.
void DatabaseSeeds::_seedArticleCatalog(SqliteConnection &db)
{
    allOrNothing(db, [&] {
        for (const ArticleSeedEntry &entry : allArticleSeedEntries())
            insertRow(db, articleRow(entry), InsertMode::InsertOrIgnore);
    });
}

// Conflicts are judged on the stock table alone: an article missing from the catalogue still gets
// its stock row, and an existing quantity of 0 is not topped up to 5000.
void DatabaseSeeds::_seedWarehouseStock(SqliteConnection &db)
{
    allOrNothing(db, [&] {
        for (const ArticleSeedEntry &entry : allArticleSeedEntries())
            insertRow(db, stockRow(entry), InsertMode::InsertOrIgnore);
    });
}

// The savepoint is opened per article, not around the loop. If the fourth article fails, the first
// three stay written unless an enclosing transaction is rolled back, and the next run skips them
// and resumes at the fourth.
void DatabaseSeeds::_seedAdditionalArticleCatalog(SqliteConnection &db)
{
    const ArticleCatalogItemsTable articles;
    for (const ArticleSeedEntry &entry : additionalArticleSeedEntries()) {
        if (anyRow(db, articles, articles.companyCode.equals(kDemo) && articles.code.equals(entry.code)))
            continue;
        // An article found later is skipped with its stock, so the two go in
        // together or not at all.
        allOrNothing(db, [&] {
            insertRow(db, articleRow(entry), InsertMode::InsertOrIgnore);
            // A stock row may exist although its article does not. Ignoring the conflict keeps
            // that row's quantity, where a plain insert would fail and take the new article down
            // with it.
            insertRow(db, stockRow(entry), InsertMode::InsertOrIgnore);
        });
    }
}

// Run this after the catalogue is seeded: an UPDATE for a code that is not there matches no row
// and raises no error. The current value is not tested, so a target set earlier on one of the
// listed articles is overwritten.
void DatabaseSeeds::_seedArticleTargetActivityTypes(SqliteConnection &db)
{
    const ArticleCatalogItemsTable articles;
    for (const auto &[code, type] : articleTargetActivityTypes()) {
        ArticleCatalogItemsCompanion target;
        target.targetActivityType = std::optional<TechnicianActivityType>(type);
        // Only the target field of the companion is set, which keeps the other article columns out
        // of the update. Nothing is executed when prepareUpdate yields no statement.
        if (auto statement =
                prepareUpdate(target, articles.companyCode.equals(kDemo) && articles.code.equals(code)))
            db.execute(*statement);
    }
}

// The name alone decides, without a company condition, so a client of that name under another
// company also stops the insert. A single insert is atomic by itself and needs no savepoint.
void DatabaseSeeds::_seedDemoClient(SqliteConnection &db)
{
    const auto &c = seed::kDemoClient;
    const ClientsTable clients;
    if (anyRow(db, clients, clients.name.equals(text(c.name))))
        return;
    insertRow(db, ClientsCompanion::insert(text(c.name), {
                                                             .companyCode = kDemo,
                                                             .address = text(c.address),
                                                             .city = text(c.city),
                                                             .province = text(c.province),
                                                             .latitude = c.latitude,
                                                             .longitude = c.longitude,
                                                             .phone = text(c.phone),
                                                             .contactName = text(c.contactName),
                                                             .contactPhone = text(c.contactPhone),
                                                             .qrCodeRequired = c.qrCodeRequired,
                                                             .noticeHours = qint64(c.noticeHours),
                                                         }));
}

SelectQuery DatabaseSeeds::_selectLicenseByCode()
{
    const CompanyLicensesTable licenses;
    SelectQuery query;
    query.from = licenses.aliasedInfo();
    query.where = licenses.companyCode.equals(kDemo);
    query.limit = 1;
    return query;
}

// An existing registry row is left as it is, including its stored time; the clock is read only for
// a new one.
void DatabaseSeeds::_seedDemoLicense(SqliteConnection &db)
{
    if (anyRow(db, _selectLicenseByCode()))
        return;
    insertRow(db,
              CompanyLicensesCompanion::insert(kDemo, text(seed::kDemoCompanyName), Clock::instance().now()));
}

void DatabaseSeeds::_seedTechnicianDemoIntervention(SqliteConnection &db)
{
    const auto &demo = seed::kDemoIntervention;
    const InterventionsTable interventions;
    if (anyRow(db, interventions, interventions.clientName.equals(text(demo.clientName))))
        return;

    // Convert to local time before taking the date. In a zone one hour ahead of UTC, 23:30 UTC on
    // the 4th is 00:30 on the 5th, so the visit belongs on the 5th at 09:00; the UTC date would
    // put it a day early.
    const QDateTime now = Clock::instance().now().toLocalTime();
    const QDateTime scheduledAt(now.date(), QTime(demo.scheduledHour, 0), Qt::LocalTime);

    // The intervention and its child rows go in together, so that a failure
    // never leaves an intervention without its activities and stations (a
    // later run would find the intervention and never add them).
    allOrNothing(db, [&] {
        // The parent goes in first because its id is needed by every child row below. The default
        // insert mode matters here: a conflict throws instead of returning the id of an unrelated
        // row.
        const qint64 interventionId =
            insertRow(db, InterventionsCompanion::insert(
                              text(demo.clientName), {
                                                         .companyCode = kDemo,
                                                         .clientAddress = text(demo.clientAddress),
                                                         .clientContactName = text(demo.clientContactName),
                                                         .clientContactPhone = text(demo.clientContactPhone),
                                                         .qrCodeRequired = demo.qrCodeRequired,
                                                         .assignedTechnician = text(demo.assignedTechnician),
                                                         .scheduledAt = scheduledAt,
                                                         .officeNotes = text(demo.officeNotes),
                                                     }));
        // Follows the enum, so a type added to TechnicianActivityType also appears in newly seeded
        // interventions.
        for (TechnicianActivityType type : enumValues<TechnicianActivityType>())
            insertRow(db, InterventionActivitiesCompanion::insert(interventionId, type));
        for (int number = 1; number <= seed::kDemoStationCount; ++number)
            insertRow(db, InterventionStationsCompanion::insert(interventionId, seed::kDemoStationActivity,
                                                                seed::demoStationCode(number),
                                                                seed::demoStationLabel(number)));
    });
}

// Looks up each technician by full name, not by code, so one who was renamed counts as missing.
// There is no common savepoint: after an error, technicians already inserted remain unless the
// caller's transaction is rolled back.
void DatabaseSeeds::_seedDemoTechnicians(SqliteConnection &db)
{
    const TechniciansTable technicians;
    for (const seed::DemoTechnician &t : seed::kDemoTechnicians) {
        if (anyRow(db, technicians, technicians.fullName.equals(text(t.fullName))))
            continue;
        insertRow(db, TechniciansCompanion::insert(text(t.fullName), text(t.technicianCode),
                                                   {
                                                       .companyCode = kDemo,
                                                       .phoneNumber = text(t.phoneNumber),
                                                       .hireDate = Clock::instance().now(),
                                                   }));
    }
}

// The mode must stay InsertOrIgnore. Replacing on conflict would overwrite a password the operator
// has already set with the placeholder.
void DatabaseSeeds::_seedSuperAdminSettings(SqliteConnection &db)
{
    insertRow(db, SuperAdminSettingsCompanion::insert(text(seed::kSuperAdminPasswordPlaceholder)),
              InsertMode::InsertOrIgnore);
}
