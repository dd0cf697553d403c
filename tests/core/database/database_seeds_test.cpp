// The seeds of a new database file: exactly the built-in catalogue, its
// stock, the sample company "DEMO" and the operator row, the sample visit at
// 09:00 local time; a second run of the create callback changes nothing;
// other companies' rows are never touched; rows that belong together (the
// sample intervention and its child rows) are written whole or not at all.
#include "core/database/app_database.h"
#include "core/database/seed/database_seeds.h"
#include "core/database/seed/seed_data.h"
#include "core/database/tables/all_tables.h"
#include "core/database/tables/registry.h"
#include "database_test_support.h"
#include "support/fake_clock.h"
#include "support/scoped_env.h"

#include <QTemporaryDir>

#include <ctime>
#include <optional>

namespace {

// 2026-03-10T06:30:00Z: 07:30 in Rome, 23:30 of the day before in Los Angeles.
constexpr qint64 kCreatedAt = 1773124200;

using Snapshot = QMap<QString, QList<SqlRow>>;

// The differences between two snapshots, one line per differing row, so
// that a failure names the table and the columns; empty when equal.
std::string differences(const Snapshot &a, const Snapshot &b)
{
    // An empty result means equal, so a test compares it with "" and gets the differing rows as
    // its failure message.
    QStringList lines;
    // Turns one row into text such as "code=..., id=...", which makes a missing column, an extra
    // one or another value show up as a different string.
    const auto rowText = [](const SqlRow &row) {
        QStringList cells;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            cells.append(it.key() + "=" + sqlValueDebugText(it.value()));
        // Sorted, so that the text doesn't depend on the order in which the row hands out its
        // cells.
        cells.sort();
        return cells.join(", ");
    };
    // The keys of both sides are walked, because a table found in only one snapshot must be
    // compared too; value() yields an empty list for the side that lacks it.
    for (const QString &table : a.keys() + b.keys()) {
        const QList<SqlRow> left = a.value(table), right = b.value(table);
        // Rows are paired by position, up to the longer list. A row missing at the end is shown as
        // "(none)", while one missing in the middle shifts the later rows, which are then reported
        // as well.
        for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
            const QString l = i < left.size() ? rowText(left[i]) : QStringLiteral("(none)");
            const QString r = i < right.size() ? rowText(right[i]) : QStringLiteral("(none)");
            if (l != r)
                lines.append(table + ": " + l + "  ->  " + r);
        }
    }
    return lines.join('\n').toStdString();
}

// The database file is the only state the helpers share: each of them opens its own connection for
// the length of the call, so it sees just what has been committed. Every test has a new fixture
// with its own directory and starts without a file; it calls openThroughAppDatabase() to have one
// seeded, or createTablesOnly() first to place rows that the seeds must cope with.
class DatabaseSeedsTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("vantoro.sqlite")); }

    // Opens the file through the database object, which runs the create
    // callback on a file without a version, and lets it go again.
    void openThroughAppDatabase()
    {
        AppDatabase db(path());
        // Waiting for a trivial statement makes sure that the opening, with its create callback,
        // is over before the file is closed and read through another connection.
        awaitTask(db.customSelect(QStringLiteral("SELECT 1")));
        db.close();
    }

    // A file with every table and no version, as the create callback would
    // leave it before its seed steps.
    void createTablesOnly()
    {
        // SQLite reports user_version 0 for such a file, so a following openThroughAppDatabase()
        // still runs the create callback, this time over tables and rows that exist already.
        SqliteConnection db;
        db.open(path());
        for (const TableInfo *table : registeredTables())
            db.execute(table->createTableSql());
    }

    // No transaction is opened here, so the change is committed at once and the next helper sees
    // it through its own connection.
    void execute(const QString &sql)
    {
        SqliteConnection db;
        db.open(path());
        db.execute(sql);
    }

    // Reads the first cell of the first row. The query must yield at least one row, and that cell
    // must be an integer: std::get throws for text, a real or NULL. COUNT(*) and single integer
    // columns meet this.
    qint64 scalar(const QString &sql)
    {
        SqliteConnection db;
        db.open(path());
        return std::get<qint64>(db.query(sql).first().begin().value());
    }

    // The condition goes into the statement as it stands, so it has to be complete SQL with its
    // own quotes; the default "1" is true for every row. Sorting by rowid gives a fixed order,
    // which lets tests compare rows by index.
    template <typename Table> QList<typename Table::Row> rows(const QString &where = QStringLiteral("1"))
    {
        SqliteConnection db;
        db.open(path());
        QList<typename Table::Row> result;
        for (const SqlRow &row : db.query(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY rowid")
                                              .arg(quoteIdentifier(Table::entityName()), where)))
            result.append(Table::map(row));
        return result;
    }

    // Every row of every table, in storage order; with a condition, only the
    // rows of the tables that have the condition's column.
    Snapshot snapshot(const QString &column = {}, const QString &value = {})
    {
        SqliteConnection db;
        db.open(path());
        Snapshot all;
        for (const TableInfo *table : registeredTables()) {
            // A table without the column is left out altogether, not listed as empty. Filtering by
            // company therefore says nothing about child tables that refer to their parent by id;
            // a test has to read those separately.
            if (!column.isEmpty() && !table->column(column))
                continue;
            // The value is bound and not pasted in. The number of bound values must match the
            // placeholders: none for the condition "1", one for the column test.
            const QString where = column.isEmpty() ? QStringLiteral("1") : quoteIdentifier(column) + " = ?";
            all[table->entityName] = db.query(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY rowid")
                                                  .arg(quoteIdentifier(table->entityName), where),
                                              column.isEmpty() ? QList<SqlValue>{} : QList<SqlValue>{value});
        }
        return all;
    }

    QMap<QString, qint64> rowCounts()
    {
        QMap<QString, qint64> counts;
        // snapshot() returns a temporary map; called on it, asKeyValueRange() takes the map over,
        // so the rows stay alive for the whole loop. Tables without rows are counted as 0 and not
        // dropped.
        for (const auto &[table, tableRows] : snapshot().asKeyValueRange())
            counts[table] = tableRows.size();
        return counts;
    }

    // The row count of every table on a freshly seeded file: 62 rows over
    // nine tables, none elsewhere.
    static QMap<QString, qint64> seededCounts()
    {
        // Every registered table starts at 0, so that comparing this map with rowCounts() also
        // fails when a seed step writes into a table that should stay empty, or when a table is
        // new to the registry and gets rows.
        QMap<QString, qint64> counts;
        for (const TableInfo *table : registeredTables())
            counts[table->entityName] = 0;
        counts["article_catalog_items"] = 20;
        counts["warehouse_stock_items"] = 20;
        counts["clients"] = 1;
        counts["company_licenses"] = 1;
        counts["interventions"] = 1;
        counts["intervention_activities"] = 10;
        counts["intervention_stations"] = 5;
        counts["technicians"] = 3;
        counts["super_admin_settings"] = 1;
        return counts;
    }

    // Must stay above the clock: members are initialised in the order of their declaration, and
    // the clock's local date-time is to be made with Rome already in force.
    ScopedTimeZone zone{"Europe/Rome"};
    FakeClock clock{QDateTime::fromSecsSinceEpoch(kCreatedAt)};
    // Removed with its contents when the fixture is destroyed, so no file survives into the next
    // test.
    QTemporaryDir dir;
};

TEST_F(DatabaseSeedsTest, NewFileHoldsExactlyTheSeededRows)
{
    openThroughAppDatabase();

    const QMap<QString, qint64> counts = rowCounts();
    EXPECT_EQ(counts, seededCounts());
    qint64 total = 0;
    for (qint64 n : counts)
        total += n;
    // Checks the sum apart from the table counts: 20 + 20 + 1 + 1 + 1 + 10 + 5 + 3 + 1 = 62.
    EXPECT_EQ(total, 62);
    // The version that opening leaves in a newly created file. It is written out here and in the
    // test of the second run, so both need a change when the schema version goes up.
    EXPECT_EQ(scalar("PRAGMA user_version"), 38);
}

TEST_F(DatabaseSeedsTest, CatalogueAndStockHoldTheBuiltInArticlesInOrder)
{
    openThroughAppDatabase();
    using T = TechnicianActivityType;
    struct Expected {
        const char *code;
        std::optional<TechnicianActivityType> target;
    };
    // In the order of writing, since rows are compared by index. The first ten each have a
    // different target; the last ten are those that _seedAdditionalArticleCatalog writes. The two
    // UV lamps have no target, which must be stored as NULL.
    const Expected expected[] = {
        {"ART-RAT-01", T::derattizzazione},
        {"ART-ADU-01", T::adulticida},
        {"ART-STR-01", T::striscianti},
        {"ART-LAR-01", T::antilarvale},
        {"ART-DIS-01", T::disinfezione},
        {"ART-MON-01", T::monitoraggio},
        {"ART-MON-02", T::monitoraggioStriscianti},
        {"ART-MON-03", T::monitoraggioVolanti},
        {"ART-VOL-01", T::allontanamentoVolatili},
        {"ART-VAR-01", T::altro},
        {"INS-CYM-10", T::striscianti},
        {"INS-KOT-25", T::adulticida},
        {"UV-NEON-15", std::nullopt},
        {"UV-NEON-20", std::nullopt},
        {"LAR-AQUA-01", T::antilarvale},
        {"LAR-VECT-01", T::antilarvale},
        {"TRP-TIN-01", T::monitoraggio},
        {"TRP-TIN-02", T::monitoraggioStriscianti},
        {"SCH-FOAM-01", T::striscianti},
        {"SCH-FOAM-02", T::striscianti},
    };
    const auto articles = rows<ArticleCatalogItemsTable>();
    const auto stock = rows<WarehouseStockItemsTable>();
    // The sizes are asserted and not just expected, because the loop and the spot checks below
    // index up to 19 and would read past the end of a shorter list.
    ASSERT_EQ(articles.size(), 20);
    ASSERT_EQ(stock.size(), 20);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(expected[i].code);
        EXPECT_EQ(articles[i].code, expected[i].code);
        EXPECT_EQ(articles[i].targetActivityType, expected[i].target);
        EXPECT_EQ(articles[i].companyCode, "DEMO");
        EXPECT_EQ(articles[i].photoPlaceholder, "assets/mock/no_photo.png");
        EXPECT_EQ(articles[i].criticalStockThreshold, 500.0);
        EXPECT_EQ(stock[i].companyCode, "DEMO");
        // The stock row at the same index has to belong to this article and carry its name and
        // unit, so the two tables must be filled in the same order.
        EXPECT_EQ(stock[i].articleCode, articles[i].code);
        EXPECT_EQ(stock[i].articleName, articles[i].name);
        EXPECT_EQ(stock[i].unit, articles[i].unit);
        EXPECT_EQ(stock[i].quantityOnHand, 5000.0);
    }

    // The fields that differ from article to article, checked on a sample only. The index points
    // into the list above: 12, for example, is UV-NEON-15.
    struct Spot {
        int index;
        const char *name;
        const char *registration;
        const char *ingredient;
        double dose;
        const char *unit;
        const char *category;
    };
    const Spot spots[] = {
        {0, "Esca rodenticida in blocchi", "PMC 12345", "Brodifacoum 0,0025%", 50.0, "g", "Altro"},
        {5, "Scheda collante di monitoraggio", "N/A", "Non biocida (collante)", 1.0, "pz",
         "Piastre Trappole a Cattura Multipla"},
        {8, "Gel dissuasore per volatili", "N/A", "Non tossico (repellente meccanico)", 15.0, "ml", "Altro"},
        {9, "Materiale di consumo vario", "N/A", "-", 1.0, "pz", "Altro"},
        {12, "NEON 15W", "N/A", "Lampada UV di ricambio", 1.0, "pz", "Lampade UV"},
        {19, "BLATTAFOAM PLUS", "PMC 19877", "Imidacloprid 2% (formulazione schiuma)", 40.0, "ml",
         "Schiumogeni"},
    };
    for (const Spot &s : spots) {
        const ArticleCatalogItem &a = articles[s.index];
        SCOPED_TRACE(a.code.toStdString());
        EXPECT_EQ(a.name, s.name);
        EXPECT_EQ(a.registrationNumber, s.registration);
        EXPECT_EQ(a.activeIngredient, s.ingredient);
        EXPECT_EQ(a.standardDose, s.dose);
        EXPECT_EQ(a.unit, s.unit);
        EXPECT_EQ(a.category, s.category);
    }

    // Maps an activity to the article proposed for it, one entry for each of the ten targets of
    // the first articles. at() throws when the key is missing, which fails the test too.
    const auto &defaults = defaultArticleCodeForActivity();
    EXPECT_EQ(defaults.size(), 10u);
    EXPECT_EQ(defaults.at(T::altro), "ART-VAR-01");
    EXPECT_EQ(defaults.at(T::allontanamentoVolatili), "ART-VOL-01");
}

TEST_F(DatabaseSeedsTest, SampleCompanyAndOperatorRows)
{
    openThroughAppDatabase();
    // The moment of the fake clock, expected below as activation and hire date. QDateTime compares
    // moments, so the zone in which a stored value is read back doesn't matter.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(kCreatedAt);

    const auto licenses = rows<CompanyLicensesTable>();
    ASSERT_EQ(licenses.size(), 1);
    EXPECT_EQ(licenses[0].companyCode, "DEMO");
    EXPECT_EQ(licenses[0].companyName, "Ditta Esempio Srl");
    EXPECT_EQ(licenses[0].activatedAt, now);
    // These are optionals, and the test is whether they hold a value at all: an empty string or a
    // false stored in one of them would fail here, only NULL passes.
    EXPECT_FALSE(licenses[0].adminEmail || licenses[0].adminPassword || licenses[0].demoRows ||
                 licenses[0].deletionScheduledFor);

    const auto clients = rows<ClientsTable>();
    ASSERT_EQ(clients.size(), 1);
    const Client &c = clients[0];
    EXPECT_EQ(c.companyCode, "DEMO");
    EXPECT_EQ(c.name, "Trattoria Esempio");
    EXPECT_EQ(c.address, "Via Roma 1, Milano");
    EXPECT_EQ(c.city, "Milano");
    EXPECT_EQ(c.province, "MI");
    EXPECT_EQ(c.latitude, 45.4642);
    EXPECT_EQ(c.longitude, 9.19);
    EXPECT_EQ(c.phone, "+390212345678");
    EXPECT_EQ(c.contactName, "Franco Riva");
    EXPECT_EQ(c.contactPhone, "+393331234567");
    EXPECT_TRUE(c.qrCodeRequired);
    EXPECT_EQ(c.noticeHours, 24);
    EXPECT_FALSE(c.loginEmail || c.loginPassword || c.notes || c.language);

    struct Tech {
        const char *code;
        const char *name;
        const char *phone;
    };
    const Tech techs[] = {
        {"TEC-01", "Paolo Neri", "+39 333 1112222"},
        {"TEC-02", "Marco Galli", "+39 333 3334444"},
        {"TEC-03", "Sara Conti", "+39 333 5556666"},
    };
    const auto technicians = rows<TechniciansTable>();
    ASSERT_EQ(technicians.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(techs[i].code);
        EXPECT_EQ(technicians[i].companyCode, "DEMO");
        EXPECT_EQ(technicians[i].technicianCode, techs[i].code);
        EXPECT_EQ(technicians[i].fullName, techs[i].name);
        EXPECT_EQ(technicians[i].phoneNumber, techs[i].phone);
        EXPECT_EQ(technicians[i].hireDate, now);
        EXPECT_TRUE(technicians[i].isActive);
        EXPECT_FALSE(technicians[i].loginEmail || technicians[i].loginPassword);
    }

    const auto interventions = rows<InterventionsTable>();
    ASSERT_EQ(interventions.size(), 1);
    const Intervention &v = interventions[0];
    EXPECT_EQ(v.companyCode, "DEMO");
    // The visit carries its own copy of the client's data and no link to the client row. Name and
    // contact differ between the two ("Trattoria Esempio S.r.l." here, "Trattoria Esempio" there),
    // so neither can be used to find the other.
    EXPECT_EQ(v.clientId, std::nullopt);
    EXPECT_EQ(v.clientName, "Trattoria Esempio S.r.l.");
    EXPECT_EQ(v.clientAddress, "Via Roma 1, Milano");
    EXPECT_EQ(v.clientContactName, "Paolo Neri");
    EXPECT_EQ(v.clientContactPhone, "+39 333 1234567");
    EXPECT_TRUE(v.qrCodeRequired);
    EXPECT_EQ(v.assignedTechnician, "Marco Galli");
    EXPECT_EQ(v.officeNotes, "Effettuare il monitoraggio HACCP trimestrale delle postazioni e il trattamento "
                             "larvicida nei tre tombini esterni sul retro della cucina.");
    EXPECT_EQ(v.status, InterventionStatus::inProgress);
    EXPECT_EQ(v.approvalStatus, ReportApprovalStatus::notSubmitted);
    // The visit is in progress and yet has no start time; nothing about its course has been
    // recorded.
    EXPECT_FALSE(v.startedAt || v.endedAt || v.technicianNotes || v.approvedAt || v.completedAt);

    const auto activities = rows<InterventionActivitiesTable>();
    ASSERT_EQ(activities.size(), 10);
    // The activity rows must follow the order in which enumValues() lists the activities, so
    // reordering that list changes what is expected at each index.
    const QList<TechnicianActivityType> types = enumValues<TechnicianActivityType>();
    for (int i = 0; i < 10; ++i) {
        // Ties each child row to the one visit through the id read back from the file, rather than
        // through a fixed number.
        EXPECT_EQ(activities[i].interventionId, v.id);
        EXPECT_EQ(activities[i].activityType, types[i]);
        EXPECT_FALSE(activities[i].completed);
        EXPECT_FALSE(activities[i].completedAt || activities[i].note || activities[i].selectedArticleCode);
    }

    const auto stations = rows<InterventionStationsTable>();
    ASSERT_EQ(stations.size(), 5);
    const char *codes[] = {"T01", "T02", "T03", "T04", "T05"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(stations[i].interventionId, v.id);
        EXPECT_EQ(stations[i].activityType, TechnicianActivityType::derattizzazione);
        EXPECT_EQ(stations[i].stationCode, codes[i]);
        // The label is built from the code, as in "Postazione T01".
        EXPECT_EQ(stations[i].label, QStringLiteral("Postazione ") + codes[i]);
        EXPECT_EQ(stations[i].anomaly, StationAnomaly::none);
        EXPECT_FALSE(stations[i].verified || stations[i].unlockedByQr);
    }

    const auto operators = rows<SuperAdminSettingsTable>();
    ASSERT_EQ(operators.size(), 1);
    EXPECT_EQ(operators[0].slug, "SUPERADMIN");
    // A placeholder that is no hash: no typed password can match it.
    EXPECT_EQ(operators[0].passwordHash, "unset");
}

// The day is that of the local date at creation, not of the UTC date, and 09:00 is taken even if
// it has passed already. The three zones give three different moments for the same creation time.
TEST_F(DatabaseSeedsTest, SampleVisitIsAtNineLocalTimeOfTheDayOfCreation)
{
    struct Case {
        const char *zone;
        qint64 expectedScheduledAt;
        QDate expectedLocalDate;
    };
    // Rome is at UTC+1, so 09:00 is 08:00Z on the 10th. Los Angeles is on daylight time, UTC-7:
    // 09:00 on the 9th is 16:00Z that day. Kiritimati is at UTC+14: 09:00 on the 10th is 19:00Z on
    // the 9th.
    const Case cases[] = {
        // 07:30 local: 09:00 later the same morning.
        {"Europe/Rome", 1773129600, QDate(2026, 3, 10)},
        // 23:30 local on the 9th: 09:00 of the same day, already past.
        {"America/Los_Angeles", 1773072000, QDate(2026, 3, 9)},
        // 20:30 local on the 10th, a day ahead of UTC.
        {"Pacific/Kiritimati", 1773082800, QDate(2026, 3, 10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zone);
        // Hides the fixture's zone for this pass. It has to be set before the clock, the opening
        // and the conversion back to local time, as all of them depend on it.
        ScopedTimeZone zone(c.zone);
        // A local date-time keeps the zone it was made in: make "now" anew.
        clock.set(QDateTime::fromSecsSinceEpoch(kCreatedAt));
        // Without this, the second pass would open a file that has a version already, the create
        // callback would not run, and the visit of the first zone would be read again.
        QFile::remove(path());
        openThroughAppDatabase();

        const qint64 stored = scalar("SELECT scheduled_at FROM interventions");
        EXPECT_EQ(stored, c.expectedScheduledAt);
        const QDateTime local = QDateTime::fromSecsSinceEpoch(stored).toLocalTime();
        EXPECT_EQ(local.date(), c.expectedLocalDate);
        EXPECT_EQ(local.time(), QTime(9, 0));
    }
}

TEST_F(DatabaseSeedsTest, CreateCallbackAgainOnSeededFileChangesNothingAlsoAfterEdits)
{
    openThroughAppDatabase();
    // One edit for each seeded table. They leave alone the values by which a seed step recognises
    // its rows (article code, client name, company code, technician name, slug), so the second run
    // must find everything and keep the edited values. The deleted station must stay away as well,
    // because its visit still exists.
    const char *edits[] = {
        "UPDATE article_catalog_items SET name = 'Esca nuova', standard_dose = 2.0 WHERE code = 'ART-RAT-01'",
        "UPDATE warehouse_stock_items SET quantity_on_hand = 12.5 WHERE article_code = 'ART-RAT-01'",
        "UPDATE clients SET phone = '+39 02 999', notice_hours = 48",
        "UPDATE company_licenses SET company_name = 'Ditta Rinominata'",
        "UPDATE interventions SET office_notes = 'Altro', status = 'completed'",
        "UPDATE intervention_activities SET completed = 1, note = 'fatto' WHERE activity_type = 'altro'",
        "DELETE FROM intervention_stations WHERE station_code = 'T05'",
        "UPDATE technicians SET phone_number = NULL, is_active = 0 WHERE technician_code = 'TEC-03'",
        "UPDATE super_admin_settings SET password_hash = 'pbkdf2$sha256$1000$c2FsdA==$aGFzaA=='",
    };
    for (const char *edit : edits)
        execute(edit);
    const Snapshot before = snapshot();

    // The next open meets a file without version again, some days later.
    execute("PRAGMA user_version = 0");
    // With a later "now", a step that wrote a row again would also give it new dates, which the
    // comparison would show.
    clock.advanceSecs(3 * 86400);
    openThroughAppDatabase();

    // All columns are compared, ids included, so a row that was deleted and written again with the
    // same content could not pass unnoticed if its id changed.
    EXPECT_EQ(differences(before, snapshot()), "");
    EXPECT_EQ(scalar("PRAGMA user_version"), 38);
}

TEST_F(DatabaseSeedsTest, CreateCallbackAgainWritesWhatIsMissing)
{
    // The opposite of the test above: here the recognised rows themselves are gone, and each must
    // come back without its neighbours being doubled.
    openThroughAppDatabase();
    execute("DELETE FROM technicians WHERE technician_code = 'TEC-02'");
    execute("DELETE FROM super_admin_settings");
    execute("DELETE FROM company_licenses");
    execute("DELETE FROM article_catalog_items WHERE code = 'INS-CYM-10'");
    // Clears the target of every article still there, including the two lamps that never had one.
    // The second run has to fill in the others from the built-in list.
    execute("UPDATE article_catalog_items SET target_activity_type = NULL");
    execute("PRAGMA user_version = 0");
    openThroughAppDatabase();

    // The stock row of INS-CYM-10 was not deleted, so a stock count of 20 also shows that the
    // article came back without a second stock row.
    EXPECT_EQ(rowCounts(), seededCounts());
    // The row written anew gets a rowid above the existing ones and so comes after TEC-03.
    EXPECT_EQ(rows<TechniciansTable>().last().technicianCode, "TEC-02");
    EXPECT_EQ(rows<ArticleCatalogItemsTable>("code = 'INS-CYM-10'").first().targetActivityType,
              TechnicianActivityType::striscianti);
    // The two UV lamps, for which the built-in list has no target either.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM article_catalog_items WHERE target_activity_type IS NULL"), 2);
}

TEST_F(DatabaseSeedsTest, RowsOfAnotherCompanyAreNeverTouched)
{
    createTablesOnly();
    // The targets are chosen to catch a step that goes by article code alone: ART-RAT-01 has none
    // and could be filled in, INS-CYM-10 has a different one, and UV-NEON-15 has one where the
    // built-in article has none. The technician shares the code TEC-01 with a sample technician.
    const char *acme[] = {
        "INSERT INTO company_licenses (id, company_code, company_name, activated_at) VALUES (1, 'ACME', "
        "'Acme', 5)",
        // Same codes as built-in articles, other values and targets.
        "INSERT INTO article_catalog_items (id, company_code, code, name, target_activity_type) "
        "VALUES (2, 'ACME', 'ART-RAT-01', 'Esca Acme', NULL), (3, 'ACME', 'INS-CYM-10', 'Cymina Acme', "
        "'adulticida'), "
        "(4, 'ACME', 'UV-NEON-15', 'Neon Acme', 'altro')",
        "INSERT INTO warehouse_stock_items (id, company_code, article_code, article_name, unit, "
        "quantity_on_hand) "
        "VALUES (5, 'ACME', 'ART-RAT-01', 'Esca Acme', 'kg', 7.0)",
        "INSERT INTO clients (id, company_code, name) VALUES (6, 'ACME', 'Bar Centrale')",
        "INSERT INTO interventions (id, company_code, client_name) VALUES (7, 'ACME', 'Bar Centrale')",
        "INSERT INTO intervention_activities (id, intervention_id, activity_type) VALUES (8, 7, 'altro')",
        "INSERT INTO technicians (id, company_code, full_name, technician_code) VALUES (9, 'ACME', 'Luca "
        "Bianchi', 'TEC-01')",
    };
    for (const char *row : acme)
        execute(row);
    const Snapshot acmeBefore = snapshot("company_code", "ACME");
    // The activity table is read by itself, as its rows name a visit and not a company. At this
    // point it holds just the row of visit 7.
    const auto activityBefore = rows<InterventionActivitiesTable>();

    openThroughAppDatabase();

    EXPECT_EQ(differences(acmeBefore, snapshot("company_code", "ACME")), "");
    EXPECT_EQ(rows<InterventionActivitiesTable>("intervention_id = 7"), activityBefore);
    // The sample company is complete beside it.
    EXPECT_EQ(rows<ArticleCatalogItemsTable>("company_code = 'DEMO'").size(), 20);
    // The other company's stock of ART-RAT-01 must not count as the sample company's, which still
    // gets all its twenty rows.
    EXPECT_EQ(rows<WarehouseStockItemsTable>("company_code = 'DEMO'").size(), 20);
    EXPECT_EQ(rows<TechniciansTable>("company_code = 'DEMO'").size(), 3);
    EXPECT_EQ(rows<InterventionsTable>("company_code = 'DEMO'").size(), 1);
    EXPECT_EQ(rows<ClientsTable>("company_code = 'DEMO'").size(), 1);
    EXPECT_EQ(rows<CompanyLicensesTable>("company_code = 'DEMO'").size(), 1);
}

// Clients, visits and technicians are recognised by name whatever their company, the licence by
// its company code and the operator by its slug. Articles differ from this: there the company
// counts too.
TEST_F(DatabaseSeedsTest, ExistingRowsCountAsPresentWhateverTheirCompanyOrOtherValues)
{
    createTablesOnly();
    const char *existing[] = {
        "INSERT INTO clients (id, company_code, name) VALUES (1, 'ACME', 'Trattoria Esempio')",
        "INSERT INTO interventions (id, company_code, client_name) VALUES (2, 'ACME', 'Trattoria Esempio "
        "S.r.l.')",
        "INSERT INTO technicians (id, company_code, full_name, technician_code) VALUES (3, 'ACME', 'Paolo "
        "Neri', 'X')",
        "INSERT INTO company_licenses (id, company_code, company_name, activated_at) VALUES (4, 'DEMO', "
        "'Altro nome', 5)",
        "INSERT INTO super_admin_settings (slug, password_hash) VALUES ('SUPERADMIN', 'pbkdf2$real')",
    };
    for (const char *row : existing)
        execute(row);
    // Not const, because the tables that are meant to change are taken out of both snapshots
    // before the comparison.
    Snapshot before = snapshot();

    openThroughAppDatabase();

    // The steps that found their rows wrote nothing; the catalogue, stock and
    // the two other technicians are written as usual.
    Snapshot after = snapshot();
    // What remains includes the activities and stations: both stay empty, since the step that
    // finds the visit present adds no child rows to it.
    for (const char *written : {"article_catalog_items", "warehouse_stock_items", "technicians"}) {
        before.remove(written);
        after.remove(written);
    }
    EXPECT_EQ(differences(before, after), "");
    const auto technicians = rows<TechniciansTable>();
    ASSERT_EQ(technicians.size(), 3);
    // Paolo Neri of the other company stands in for the sample technician of that name, so TEC-01
    // is not written and only the other two are added after him.
    EXPECT_EQ(technicians[0].companyCode, "ACME");
    EXPECT_EQ(technicians[0].technicianCode, "X");
    EXPECT_EQ(technicians[1].fullName, "Marco Galli");
    EXPECT_EQ(technicians[2].fullName, "Sara Conti");
}

// A step that writes rows belonging together (the sample intervention with
// its activities and stations; a further article with its stock) leaves none
// of them when one is refused, also inside an enclosing transaction (the
// upgrade steps run the seed steps in theirs); since a later run skips what
// it finds, it then still writes them all.
TEST_F(DatabaseSeedsTest, RowsThatBelongTogetherAreWrittenTogetherOrNotAtAll)
{
    // One query with its expected result after the refused run and after the run that follows once
    // the trigger is gone.
    struct Count {
        const char *sql;
        qint64 afterFailure;
        qint64 afterRetry;
    };
    struct Case {
        const char *name;
        void (*step)(SqliteConnection &);
        const char *refusal;
        QList<Count> counts;
    };
    // The triggers refuse a row midway, so that there is something to undo: T03 comes after T01
    // and T02, and LAR-AQUA-01 after four articles. RAISE(ABORT) takes back just the refused
    // statement, so the earlier writes are for the step itself to undo. Articles are kept pair by
    // pair: four of them with their stock remain, the fifth leaves neither row, and the later ones
    // are not reached.
    const Case cases[] = {
        {"sample intervention",
         &DatabaseSeeds::_seedTechnicianDemoIntervention,
         "CREATE TRIGGER refuse BEFORE INSERT ON intervention_stations WHEN NEW.station_code = 'T03' "
         "BEGIN SELECT RAISE(ABORT, 'station refused'); END",
         {{"SELECT COUNT(*) FROM interventions", 0, 1},
          {"SELECT COUNT(*) FROM intervention_activities", 0, 10},
          {"SELECT COUNT(*) FROM intervention_stations", 0, 5}}},
        {"further article",
         &DatabaseSeeds::_seedAdditionalArticleCatalog,
         "CREATE TRIGGER refuse BEFORE INSERT ON warehouse_stock_items WHEN NEW.article_code = 'LAR-AQUA-01' "
         "BEGIN SELECT RAISE(ABORT, 'stock refused'); END",
         {{"SELECT COUNT(*) FROM article_catalog_items WHERE code = 'LAR-AQUA-01'", 0, 1},
          {"SELECT COUNT(*) FROM article_catalog_items", 4, 10},
          {"SELECT COUNT(*) FROM warehouse_stock_items", 4, 10}}},
    };
    for (const Case &c : cases) {
        // SQLite knows no nested BEGIN, so inside an open transaction a step needs a savepoint to
        // undo its own writes alone. Both situations are run, each on a new file.
        for (bool enclosingTransaction : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (enclosingTransaction ? " in a transaction" : ""));
            QFile::remove(path());
            createTablesOnly();
            SqliteConnection db;
            db.open(path());
            db.execute(c.refusal);
            if (enclosingTransaction) {
                db.execute("BEGIN");
                // A write that has nothing to do with the step; it must survive the step's
                // failure.
                db.execute("INSERT INTO company_vehicles (id, plate) VALUES (1, 'AB123CD')");
            }

            EXPECT_THROW(c.step(db), SqliteException);
            if (enclosingTransaction) {
                // Only the step's own writes were undone.
                EXPECT_TRUE(db.inTransaction());
                // Needed before the counts: scalar() reads through another connection, which
                // doesn't see uncommitted rows.
                db.execute("COMMIT");
                EXPECT_EQ(scalar("SELECT COUNT(*) FROM company_vehicles"), 1);
            }
            for (const Count &count : c.counts)
                EXPECT_EQ(scalar(count.sql), count.afterFailure) << count.sql;

            // The retry runs on the file as the failure left it. A visit left behind without its
            // stations would now be skipped and stay incomplete; for the articles, a total of 10
            // shows that the four existing pairs were not doubled.
            db.execute("DROP TRIGGER refuse");
            c.step(db);
            for (const Count &count : c.counts)
                EXPECT_EQ(scalar(count.sql), count.afterRetry) << count.sql;
        }
    }
}

// A failing step ends the create callback; the next run completes the file
// without doubling what the first run wrote.
TEST_F(DatabaseSeedsTest, FailingStepEndsTheCreateCallbackAndTheNextRunCompletesIt)
{
    createTablesOnly();
    SqliteConnection db;
    db.open(path());
    // Refuses the second of the three technicians, so the callback stops in the middle of a step.
    db.execute("CREATE TRIGGER fail_tec BEFORE INSERT ON technicians WHEN NEW.technician_code = 'TEC-02' "
               "BEGIN SELECT RAISE(ABORT, 'technician refused'); END");

    EXPECT_THROW(AppDatabase::_createDatabase(db), SqliteException);
    // Technicians are written one by one: TEC-01 stays although TEC-02 was refused. It is read
    // through a second connection, so it was committed before the failure.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM technicians"), 1);
    // The operator row comes after the technicians in the callback and was not reached.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM super_admin_settings"), 0);
    // The catalogue and its targets were complete before the failure: 20 articles less the two
    // lamps without a target.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM article_catalog_items WHERE target_activity_type IS NOT NULL"),
              18);

    db.execute("DROP TRIGGER fail_tec");
    // Running the callback a second time also shows that it copes with tables that exist and are
    // partly filled.
    AppDatabase::_createDatabase(db);
    EXPECT_EQ(rowCounts(), seededCounts());
}

TEST_F(DatabaseSeedsTest, AdditionalCatalogueSkipsAnArticleThatExistsWithoutItsStock)
{
    createTablesOnly();
    // An article of the sample company under a built-in code but without a stock row: the step
    // takes the article as present and adds no stock for it.
    execute("INSERT INTO article_catalog_items (id, company_code, code, name) VALUES (1, 'DEMO', "
            "'TRP-TIN-01', 'Mia')");
    // The same situation under another company. It must not keep the sample company from getting
    // its own TRP-TIN-02, with stock.
    execute("INSERT INTO article_catalog_items (id, company_code, code, name) VALUES (2, 'ACME', "
            "'TRP-TIN-02', 'Sua')");
    SqliteConnection db;
    db.open(path());
    // The second run must add nothing, neither doubled articles nor the stock missing for
    // TRP-TIN-01.
    for (int run = 0; run < 2; ++run)
        DatabaseSeeds::_seedAdditionalArticleCatalog(db);

    // The existing TRP-TIN-01 and nine new articles; only those nine bring a stock row, hence 9 in
    // the next check.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM article_catalog_items WHERE company_code = 'DEMO'"), 10);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouse_stock_items WHERE company_code = 'DEMO'"), 9);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouse_stock_items WHERE article_code = 'TRP-TIN-01'"), 0);
    EXPECT_EQ(rows<ArticleCatalogItemsTable>("code = 'TRP-TIN-01'").first().name, "Mia");
    EXPECT_EQ(rows<ArticleCatalogItemsTable>("company_code = 'ACME'").first().name, "Sua");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouse_stock_items WHERE company_code = 'ACME'"), 0);
}

} // namespace
