// The full sync against the backend stand-in, with two local databases of
// one company: "device A" writes (through the push path, or straight into
// the cloud tables where a case needs rows the push would not make) and
// "device B" pulls. Covers the reproduction of every synced column of every
// table, paging and chunking, the skip rule and the settings alignment,
// rows and tables that fail alone, the recording campaign, the operator's
// companies sync, a second sync that changes nothing, and the command-line
// runner.
#include "sync_device.h"

#include "core/cloud/cloud_files.h"
#include "core/cloud/cloud_row_maps.h"

#include "core/database/database_test_support.h"
#include "core/utils/geo_path_codec.h"
#include "devbackend/devbackend_fixture.h"
#include "support/await_task.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace devbackend_testing;

namespace {

const QString kCompany = QStringLiteral("ACME");

SyncDevice::Account officeOf(const std::string &code)
{
    return {QString::fromStdString(code), QString::fromStdString(officeEmail(code)),
            QString::fromStdString("office-pass-" + code)};
}

// A local time in March 2025: at(14, 9, 7) is 09:07 on the 14th. The minute has to stay below 60,
// otherwise QTime is invalid.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), Qt::LocalTime);
}

// Points lie 0.001 degrees and one minute apart: pathOf(3) runs from 45.000, 9.000 at 09:00 to
// 45.002, 9.002 at 09:02. Paths of different lengths encode to different texts, so a comparison
// tells whose path a row holds. The index serves as the minute, which limits a path to 60 points.
QString pathOf(int points)
{
    QList<TimedGeoPoint> path;
    for (int i = 0; i < points; ++i) {
        path.append({{45.0 + i * 0.001, 9.0 + i * 0.001}, at(14, 9, i), 1.25});
    }
    return encodeGeoPath(path);
}

// The stored value of every column of a row, by column name.
template <typename Row> QHash<QString, SqlValue> storedValues(const Row &row)
{
    QHash<QString, SqlValue> values;
    for (const auto &[name, value] : row.toColumns(false)) {
        values.insert(name, value);
    }
    return values;
}

class FullSyncTest : public DevBackendTest {
protected:
    void prepare() override
    {
        seedCompany("ACME", 1000);
        ASSERT_TRUE(dir.isValid());
        deviceA = openDevice("a.sqlite", officeOf("ACME"));
        deviceB = openDevice("b.sqlite", officeOf("ACME"));
    }

    // Opens the database file, checks that it is at the current schema version and signs in, but
    // runs no sync. Most tests leave documentsDir out; the download test passes a folder, and
    // there pulled rows queue the files they refer to.
    std::unique_ptr<SyncDevice> openDevice(const QString &file, const SyncDevice::Account &account,
                                           const std::optional<QString> &documentsDir = std::nullopt)
    {
        auto device = std::make_unique<SyncDevice>(dir.filePath(file), QUrl(QString::fromStdString(api().env().url)),
                                                   QString::fromStdString(api().env().publishableKey), documentsDir);
        // Has to stay above the 1500 ms by which one test delays a table, or that sync would time
        // out instead of waiting.
        device->backend().setRequestTimeout(std::chrono::seconds(5));
        EXPECT_EQ(awaitTask(device->open()), AppDatabase::schemaVersion);
        awaitTask(device->signIn(account));
        return device;
    }

    // Rows written by A straight into a cloud table.
    void cloudWrite(const QString &table, const QJsonArray &rows)
    {
        // An upsert, so a second write with the same id changes the cloud row; the watch stream
        // test relies on this. A's local database does not see these rows.
        awaitTask(deviceA->backend().from(table).upsert(rows));
    }

    // B's full sync; the lines it printed.
    QStringList syncB()
    {
        // The capture covers just this sync, so lines of an earlier one cannot satisfy a check on
        // the returned list.
        MessageCapture capture;
        awaitTask(deviceB->runSync());
        return capture.lines();
    }

    // The accessor is a pointer to the member function that returns a table, for example
    // &DatabaseTables::tickets. From it the compiler derives the row type, so one helper serves
    // every table.
    template <typename Table> QList<typename Table::Row> rowsOn(SyncDevice &device, Table (DatabaseTables::*accessor)() const)
    {
        const Table table = (device.database().get()->*accessor)();
        return awaitTask(device.database()->select(table).get());
    }
    // Gives nullopt when the id is missing, which is how tests check that a row was skipped or
    // refused.
    template <typename Table>
    std::optional<typename Table::Row> rowOn(SyncDevice &device, Table (DatabaseTables::*accessor)() const, qint64 id)
    {
        const Table table = (device.database().get()->*accessor)();
        return awaitTask(device.database()->select(table).where(table.id.equals(id)).getSingleOrNull());
    }

    // The queries the stand-in logged for GET requests of a path.
    QList<QUrlQuery> loggedReads(const QString &path)
    {
        // Queries keep the order of the log, so a test can compare page offsets as a sequence.
        // Tests that count reads clear the log first, since it also holds requests made before the
        // sync.
        QList<QUrlQuery> queries;
        for (const QJsonValue &entry : api().requestLog()) {
            const QJsonObject request = entry.toObject();
            if (request.value("method").toString() == "GET" && request.value("path").toString() == path) {
                queries.append(QUrlQuery(request.value("query").toString()));
            }
        }
        return queries;
    }

    // Declared before the devices, so it is destroyed after them and their database files are
    // closed by the time the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<SyncDevice> deviceA;
    std::unique_ptr<SyncDevice> deviceB;
};

// ---- every synced column of every table

// A value for every column of a table, distinct from the column's default:
// texts name their column, numbers and times follow the column's position.
SqlRow generatedRow(const TableInfo &info, qint64 id)
{
    // Looked up by the column's enum type. A type that is not listed yields an empty text, so a
    // new enum column in a synced table needs an entry here.
    static const QHash<QString, QString> enumValue = {
        {"TechnicianActivityType", "monitoraggio"}, {"InterventionStatus", "completed"},
        {"ReportApprovalStatus", "approved"},        {"StationAnomaly", "damaged"},
        {"BaitConsumption", "p75"},                  {"CampaignTrackingStatus", "completed"},
        {"TicketStatus", "closed"},                  {"TicketMessageSender", "client"},
        {"HolidayStatus", "confirmed"},              {"HolidaySource", "nager"},
    };
    SqlRow row;
    for (int i = 0; i < info.columns.size(); ++i) {
        const ColumnInfo &column = info.columns.at(i);
        SqlValue value;
        switch (column.kind) {
        case ColumnKind::Int:
            // Adding the position gives neighbouring columns different numbers, so two columns
            // mixed up in a row map show as a mismatch: the column at index 4 holds 104.
            value = column.name == "id" ? id : 100 + i;
            break;
        case ColumnKind::Text:
            // The company code must be the real one, or the row would not belong to the company
            // that B pulls. Other texts join column and table name, such as "city clients".
            value = column.name == "company_code" ? kCompany : column.name + " " + info.entityName;
            break;
        case ColumnKind::Bool:
            value = qint64(1);
            break;
        case ColumnKind::Double:
            // Quarters are exact in binary, so a value such as 13.25 can be compared without a
            // tolerance after its way through JSON and SQLite.
            value = 10.25 + i;
            break;
        case ColumnKind::DateTime:
            // Stored as whole seconds, one minute further for each column. The column at index 7
            // gets 09:07, a value the license case below depends on.
            value = at(14, 9, i).toSecsSinceEpoch();
            break;
        case ColumnKind::Enum:
            value = enumValue.value(column.enumType);
            break;
        }
        row.insert(column.name, value);
    }
    return row;
}

// The two functions hide the table type, so cases of differently typed tables fit into one list
// and run in one loop.
struct RoundTripCase {
    QString table;
    // Writes the case's row on A and sends it to the cloud.
    std::function<void(SyncDevice &a, DevBackendClient &cloud)> write;
    // Compares B's row with A's over the columns the pull writes.
    std::function<void(SyncDevice &a, SyncDevice &b)> check;
};

// Builds the case for one table from generated values. Overrides replace single columns, for
// instance a foreign key that must name an existing parent; untouched lists columns the pull
// leaves alone, which the comparison skips; cloudExtras changes the cloud row after the push.
template <typename Table>
RoundTripCase roundTrip(Table (DatabaseTables::*accessor)() const, qint64 id,
                        std::function<QCoro::Task<bool>(CloudSyncService &, typename Table::Row)> push,
                        QHash<QString, SqlValue> overrides = {}, QStringList untouched = {},
                        std::function<void(DevBackendClient &)> cloudExtras = {})
{
    RoundTripCase c;
    c.table = Table::entityName();
    // Captures by copy, because the function runs long after roundTrip has returned and its
    // parameters are gone.
    c.write = [=](SyncDevice &a, DevBackendClient &cloud) {
        SqlRow values = generatedRow(Table::tableInfo(), id);
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            values.insert(it.key(), it.value());
        }
        const typename Table::Row row = Table::map(values);
        const Table table = (a.database().get()->*accessor)();
        awaitTask(a.database()->insert(row));
        // The row is read back before it is sent, so the push gets what the database holds, as it
        // would in the program, and not the generated input.
        const auto stored = awaitTask(a.database()->select(table).where(table.id.equals(id)).getSingle());
        EXPECT_TRUE(awaitTask(push(a.sync(), stored))) << "A could not send its row";
        // Comes after the push because it patches the cloud row that the push has written.
        if (cloudExtras) {
            cloudExtras(cloud);
        }
    };
    c.check = [=](SyncDevice &a, SyncDevice &b) {
        const Table tableA = (a.database().get()->*accessor)();
        const Table tableB = (b.database().get()->*accessor)();
        // A's row is read again here instead of being kept from the write, so the comparison is
        // between the two databases as they stand after B's sync.
        const auto onA = awaitTask(a.database()->select(tableA).where(tableA.id.equals(id)).getSingle());
        const auto onB = awaitTask(b.database()->select(tableB).where(tableB.id.equals(id)).getSingleOrNull());
        // ASSERT returns from this function only, so a row missing on B is reported and the loop
        // goes on to the other tables.
        ASSERT_TRUE(onB.has_value()) << "row " << id << " did not reach B";
        const QHash<QString, SqlValue> expected = storedValues(onA);
        const QHash<QString, SqlValue> actual = storedValues(*onB);
        // Walks the table's own column list, so a column added to the schema is compared without a
        // change here. If the pull does not carry it, the test fails until it does or the column
        // is listed as untouched.
        for (const ColumnInfo &column : Table::tableInfo().columns) {
            if (!untouched.contains(column.name)) {
                EXPECT_EQ(actual.value(column.name), expected.value(column.name))
                    << column.name.toStdString() << ": " << sqlValueDebugText(actual.value(column.name)).toStdString()
                    << " on B, " << sqlValueDebugText(expected.value(column.name)).toStdString() << " on A";
            }
        }
    };
    return c;
}

// Turns a push that takes a row and a company code into the one-argument form roundTrip expects.
// The overload below does the same for pushes with a third parameter; the compiler chooses by the
// signature of the member pointer.
template <typename Row>
std::function<QCoro::Task<bool>(CloudSyncService &, Row)> withCompany(QCoro::Task<bool> (CloudSyncService::*push)(Row, QString))
{
    return [push](CloudSyncService &sync, Row row) { return (sync.*push)(std::move(row), kCompany); };
}

// A push that also takes the changed columns sends the whole row here.
template <typename Row>
std::function<QCoro::Task<bool>(CloudSyncService &, Row)>
withCompany(QCoro::Task<bool> (CloudSyncService::*push)(Row, QString, ChangedColumns))
{
    return [push](CloudSyncService &sync, Row row) {
        return (sync.*push)(std::move(row), kCompany, std::nullopt);
    };
}

// For pushes that need nothing but the row. As with withCompany, a second overload fills in the
// changed columns.
template <typename Row> std::function<QCoro::Task<bool>(CloudSyncService &, Row)> plainPush(QCoro::Task<bool> (CloudSyncService::*push)(Row))
{
    return [push](CloudSyncService &sync, Row row) { return (sync.*push)(std::move(row)); };
}

template <typename Row>
std::function<QCoro::Task<bool>(CloudSyncService &, Row)>
plainPush(QCoro::Task<bool> (CloudSyncService::*push)(Row, ChangedColumns))
{
    return [push](CloudSyncService &sync, Row row) { return (sync.*push)(std::move(row), std::nullopt); };
}

// Passes true for the flag. The three tables sent this way name no untouched column, so B must
// match A in all of their columns, the license's admin_password included.
template <typename Row>
std::function<QCoro::Task<bool>(CloudSyncService &, Row)>
withPassword(QCoro::Task<bool> (CloudSyncService::*push)(Row, bool, ChangedColumns))
{
    return
        [push](CloudSyncService &sync, Row row) { return (sync.*push)(std::move(row), true, std::nullopt); };
}

TEST_F(FullSyncTest, BReproducesEverySyncedColumnOfEveryTable)
{
    // Child rows below carry these ids in their foreign keys: the expense names the shift, while
    // activities, stations and the warehouse movement name the intervention.
    constexpr qint64 intervention = 5007;
    constexpr qint64 shift = 5005;
    // These hold paths of files on A's disk, which mean nothing on B, so the pull does not copy
    // them.
    const QStringList signatures = {"technician_signature_path", "client_signature_path"};
    // The license push overwrites the seeded company row 1000. It therefore carries the hash of
    // the password both devices sign in with, where a generated text would be no usable hash.
    const QString officeHash = QString::fromStdString(passwordHash("office-pass-ACME"));
    // Pull order: a parent row reaches the cloud (and B) before its children.
    const QList<RoundTripCase> cases = {
        roundTrip(&DatabaseTables::companyLicenses, 1000, withPassword(&CloudSyncService::pushLicense),
                  {{"admin_email", QStringLiteral("office@acme.example")},
                   {"admin_password", officeHash},
                   {"demo_rows", QStringLiteral(R"({"clients":[5002]})")}},
                  {},
                  // The push leaves these to the backend; they reach the cloud row there.
                  [](DevBackendClient &cloud) {
                      // The cloud holds demo_rows as a JSON object while the local column holds
                      // text, so the pull has to produce exactly {"clients":[5002]}. The date has
                      // to equal the generated one: minute 7 stands for the index of
                      // deletion_scheduled_for among the license columns, so moving that column
                      // means changing this number.
                      const HttpResult patched = cloud.patch("/rest/v1/company_licenses?id=eq.1000",
                                  QJsonObject{{"demo_rows", QJsonObject{{"clients", QJsonArray{5002}}}},
                                              {"deletion_scheduled_for", at(14, 9, 7).toString(Qt::ISODate)}});
                      EXPECT_LT(patched.status, 300) << patched.body;
                  }),
        roundTrip(&DatabaseTables::clients, 5002, withPassword(&CloudSyncService::pushClient)),
        roundTrip(&DatabaseTables::clientContractStations, 5003,
                  plainPush(&CloudSyncService::pushClientContractStation)),
        roundTrip(&DatabaseTables::technicians, 5004, withPassword(&CloudSyncService::pushTechnician)),
        roundTrip(&DatabaseTables::technicianAttendances, shift,
                  plainPush(&CloudSyncService::pushTechnicianAttendance)),
        roundTrip(&DatabaseTables::technicianExpenses, 5006,
                  plainPush(&CloudSyncService::pushTechnicianExpense), {{"attendance_id", shift}}),
        roundTrip(&DatabaseTables::interventions, intervention,
                  plainPush(&CloudSyncService::pushIntervention), {}, signatures),
        roundTrip(&DatabaseTables::interventionActivities, 5008,
                  plainPush(&CloudSyncService::pushInterventionActivity),
                  {{"intervention_id", intervention}}),
        roundTrip(&DatabaseTables::customActivityTypes, 5009,
                  plainPush(&CloudSyncService::pushCustomActivityType)),
        roundTrip(&DatabaseTables::interventionCustomActivities, 5010,
                  plainPush(&CloudSyncService::pushInterventionCustomActivity),
                  {{"intervention_id", intervention}}),
        roundTrip(&DatabaseTables::interventionStations, 5011,
                  withCompany(&CloudSyncService::pushInterventionStation),
                  {{"intervention_id", intervention}}, {"anomaly_photo_path"}),
        roundTrip(&DatabaseTables::warehouseStockItems, 5012,
                  plainPush(&CloudSyncService::pushWarehouseStockItem)),
        roundTrip(&DatabaseTables::warehouseMovements, 5013,
                  plainPush(&CloudSyncService::pushWarehouseMovement), {{"intervention_id", intervention}}),
        roundTrip(&DatabaseTables::tickets, 5014, plainPush(&CloudSyncService::pushTicket)),
        roundTrip(&DatabaseTables::ticketMessages, 5015, withCompany(&CloudSyncService::pushTicketMessage)),
        roundTrip(&DatabaseTables::adulticideCampaigns, 5016,
                  plainPush(&CloudSyncService::pushAdulticideCampaign), {{"technician_path_json", pathOf(3)}},
                  {"kml_track_base"}),
        roundTrip(&DatabaseTables::larvicideCampaigns, 5017,
                  plainPush(&CloudSyncService::pushLarvicideCampaign)),
        roundTrip(&DatabaseTables::larvicidePoints, 5018, withCompany(&CloudSyncService::pushLarvicidePoint),
                  {{"campaign_id", qint64(5017)}}),
        roundTrip(&DatabaseTables::articleCategories, 5019,
                  plainPush(&CloudSyncService::pushArticleCategory)),
        roundTrip(&DatabaseTables::articleCatalogItems, 5020, plainPush(&CloudSyncService::pushArticle), {},
                  {"photo_placeholder"}),
        roundTrip(&DatabaseTables::clientDocuments, 5021, plainPush(&CloudSyncService::pushClientDocument)),
        roundTrip(&DatabaseTables::companyMaterialSafetySheets, 5022,
                  plainPush(&CloudSyncService::pushMaterialSafetySheet)),
        roundTrip(&DatabaseTables::companyBrandingSettings, 5023,
                  plainPush(&CloudSyncService::pushCompanyBrandingSetting), {}, {"logo_placeholder"}),
        roundTrip(&DatabaseTables::companyAttendanceSettings, 5024,
                  plainPush(&CloudSyncService::pushCompanyAttendanceSetting), {}, {"holidays_checked_at"}),
        roundTrip(&DatabaseTables::companyCertifications, 5025,
                  plainPush(&CloudSyncService::pushCompanyCertification),
                  {{"image_placeholder", QStringLiteral("cert.png")}}, {"image_placeholder"}),
        roundTrip(&DatabaseTables::companyVehicles, 5026, plainPush(&CloudSyncService::pushCompanyVehicle)),
        roundTrip(&DatabaseTables::companyPayrollSettings, 5027,
                  plainPush(&CloudSyncService::pushCompanyPayrollSetting)),
        roundTrip(&DatabaseTables::companyHolidays, 5028, plainPush(&CloudSyncService::pushCompanyHoliday)),
    };
    // Cases are listed by hand, so this count has to be raised together with the list when the
    // sync gains a table.
    ASSERT_EQ(cases.size(), 28) << "one case per table of the full sync";
    for (const RoundTripCase &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        // All rows are written before B syncs once, so parents and children arrive in the same run
        // and the pull order is tested along with the columns.
        c.write(*deviceA, operatorApi());
    }

    const QStringList lines = syncB();
    for (const RoundTripCase &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        EXPECT_TRUE(lines.contains(QStringLiteral("[CloudSync] ✓ PULL \"%1\" completato.").arg(c.table)));
        c.check(*deviceA, *deviceB);
    }
    // B's certification shows no image until its file arrives.
    EXPECT_EQ(rowOn(*deviceB, &DatabaseTables::companyCertifications, 5025)->imagePlaceholder, QString());
}

// ---- paging and chunking

TEST_F(FullSyncTest, PagesOfAThousandAndChunksOfOneHundredFiftyInterventions)
{
    QJsonArray clients, tickets, interventions, activities;
    for (int i = 0; i < 2499; ++i) { // with the seeded client: 2,500
        clients.append(QJsonObject{{"id", 100000 + i}, {"company_code", kCompany}, {"name", QString("C%1").arg(i)}});
    }
    // Exactly one full page. A full page does not tell whether more rows follow, so a second read
    // at offset 1000 is expected, and it comes back empty. The clients end on a short page of 500
    // and need no such extra read.
    for (int i = 0; i < 1000; ++i) {
        tickets.append(QJsonObject{{"id", 200000 + i}, {"company_code", kCompany}, {"client_id", 100000},
                                   {"title", "t"}, {"description", "d"}, {"status", "open"}});
    }
    // 320 interventions split into id lists of 150, 150 and 20. One activity for each of them lets
    // the count on B show that no chunk was lost.
    for (int i = 0; i < 320; ++i) {
        interventions.append(QJsonObject{{"id", 300000 + i}, {"company_code", kCompany}, {"client_name", "C"},
                                         {"status", "inProgress"}, {"approval_status", "notSubmitted"}});
        activities.append(QJsonObject{{"id", 400000 + i}, {"intervention_id", 300000 + i},
                                      {"activity_type", "derattizzazione"}});
    }
    cloudWrite("clients", clients);
    cloudWrite("tickets", tickets);
    cloudWrite("interventions", interventions);
    cloudWrite("intervention_activities", activities);
    // Clears the request log, so the reads counted below come from B's sync alone.
    api().del("/__control/requests");

    syncB();

    struct Case {
        QString path;
        QList<int> offsets;
    };
    for (const Case &c : QList<Case>{{"/rest/v1/clients", {0, 1000, 2000}}, {"/rest/v1/tickets", {0, 1000}}}) {
        SCOPED_TRACE(c.path.toStdString());
        QList<int> offsets;
        for (const QUrlQuery &query : loggedReads(c.path)) {
            EXPECT_EQ(query.queryItemValue("company_code"), "eq.ACME");
            // Paging by offset needs a fixed order; without one, a row could appear on two pages
            // or on none.
            EXPECT_EQ(query.queryItemValue("order"), "id.desc.nullslast");
            EXPECT_EQ(query.queryItemValue("limit"), "1000");
            offsets.append(query.queryItemValue("offset").toInt());
        }
        EXPECT_EQ(offsets, c.offsets);
    }
    QList<int> chunkSizes;
    for (const QUrlQuery &query : loggedReads("/rest/v1/intervention_activities")) {
        // Fully decoded because the parentheses and commas of the id list may arrive
        // percent-encoded, and the prefix check and the comma count need the plain characters.
        const QString ids = query.queryItemValue("intervention_id", QUrl::FullyDecoded);
        ASSERT_TRUE(ids.startsWith("in.(")) << ids.toStdString();
        // A list of n ids has n - 1 commas: 149 commas make a chunk of 150.
        chunkSizes.append(static_cast<int>(ids.count(',')) + 1);
        // With one activity per intervention a chunk returns at most 150 rows, far below a page of
        // 1000, so one read at offset 0 is enough.
        EXPECT_EQ(query.queryItemValue("offset"), "0");
    }
    EXPECT_EQ(chunkSizes, (QList<int>{150, 150, 20}));

    EXPECT_EQ(rowsOn(*deviceB, &DatabaseTables::tickets).size(), 1000);
    const auto activitiesB = rowsOn(*deviceB, &DatabaseTables::interventionActivities);
    // Counts by the id range of this test, so other rows in B's database do not matter.
    EXPECT_EQ(std::count_if(activitiesB.begin(), activitiesB.end(),
                            [](const InterventionActivity &a) { return a.interventionId >= 300000 && a.interventionId < 300320; }),
              320);
    const auto clientsB = rowsOn(*deviceB, &DatabaseTables::clients);
    EXPECT_EQ(std::count_if(clientsB.begin(), clientsB.end(), [](const Client &c) { return c.companyCode == kCompany; }),
              2500);
}

// With no parent ids there is no list to ask for, so the read is left out altogether. The table
// still counts as completed, and no read by company code takes the place of the one by parent ids.
TEST_F(FullSyncTest, ACompanyWithoutInterventionsAsksNothingForTheirChildren)
{
    api().del("/__control/requests");
    const QStringList lines = syncB();
    EXPECT_TRUE(loggedReads("/rest/v1/intervention_stations").isEmpty());
    EXPECT_TRUE(lines.contains("[CloudSync] ✓ PULL \"intervention_stations\" completato."));
    EXPECT_FALSE(lines.join('\n').contains("\"intervention_stations\" per company_code"));
}

// ---- the skip rule and the settings alignment

TEST_F(FullSyncTest, QueuedPushesAndDeletionsKeepTheLocalRow)
{
    QJsonArray cloudClients;
    // Four cloud rows with the same name but a different queue state on B: a queued push, a
    // waiting deletion, a deletion that gave up, and an entry that belongs to another table. Only
    // the last may be overwritten by the pull.
    for (qint64 id : {6001, 6002, 6003, 6004}) {
        cloudClients.append(QJsonObject{{"id", id}, {"company_code", kCompany}, {"name", "cloud"}});
    }
    cloudWrite("clients", cloudClients);
    // B's own edit of 6001 cannot be sent: its push stays queued.
    api().injectFault(QJsonObject{{"path", "/rest/v1/clients"}, {"method", "POST"}, {"status", 503}, {"count", 100}});
    const Client edited{.id = 6001, .companyCode = kCompany, .name = "edited on B", .createdAt = at(14, 9)};
    // Inserting and pushing are separate steps: the insert changes B's table, and the push below
    // sends the row.
    awaitTask(deviceB->database()->insert(edited));
    // False means the row was not sent at once. The injected fault covers 100 POST requests, so
    // the retry at the next sync fails too, while reading clients still works.
    EXPECT_FALSE(awaitTask(deviceB->sync().pushClient(edited)));
    // 6002 was deleted on B (deletion still queued), 6003's deletion gave up;
    // 6004 is queued only under another table's name.
    PendingDeletionsCompanion deletion;
    deletion.companyCode = kCompany;
    deletion.targetTableName = QStringLiteral("clients");
    deletion.remoteRecordId = qint64(6002);
    awaitTask(deviceB->database()->insert(deletion));
    // The companion is reused, so company and table name carry over and only the id, status and
    // count change. A deletion past its attempts must still keep the cloud row from coming back.
    deletion.remoteRecordId = qint64(6003);
    deletion.status = PendingDeletionStatus::failed;
    deletion.retryCount = 10;
    awaitTask(deviceB->database()->insert(deletion));
    // Id 6004 matches but the table does not, so the skip rule has to compare both. Comparing the
    // id alone would hold back a client because of a technician.
    PendingPushesCompanion otherTable;
    otherTable.targetTableName = QStringLiteral("technicians");
    otherTable.recordId = qint64(6004);
    otherTable.payloadJson = QStringLiteral("{}");
    awaitTask(deviceB->database()->insert(otherTable));

    syncB();

    EXPECT_EQ(rowOn(*deviceB, &DatabaseTables::clients, 6001)->name, "edited on B");
    EXPECT_FALSE(rowOn(*deviceB, &DatabaseTables::clients, 6002).has_value());
    EXPECT_FALSE(rowOn(*deviceB, &DatabaseTables::clients, 6003).has_value());
    EXPECT_EQ(rowOn(*deviceB, &DatabaseTables::clients, 6004)->name, "cloud");
}

TEST_F(FullSyncTest, ASettingsRowCreatedLocallyTakesTheCloudId)
{
    // The local row has the negative id -77 and a night rate of 1.0, the cloud row id 6100 and
    // 25.0. Id and rate together show which row is left.
    CompanyPayrollSettingsCompanion local;
    local.id = qint64(-77);
    local.companyCode = kCompany;
    local.nightPercent = 1.0;
    awaitTask(deviceB->database()->insert(local));
    cloudWrite("company_payroll_settings",
               QJsonArray{QJsonObject{{"id", 6100}, {"company_code", kCompany}, {"night_percent", 25.0},
                                      {"updated_at", "2025-03-14T09:00:00"}}});

    syncB();

    const auto rows = rowsOn(*deviceB, &DatabaseTables::companyPayrollSettings);
    QList<CompanyPayrollSetting> ofCompany;
    // Filtered by company, so a size of 1 means that the -77 row is gone and does not stand beside
    // the row with id 6100.
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(ofCompany),
                 [](const CompanyPayrollSetting &row) { return row.companyCode == kCompany; });
    ASSERT_EQ(ofCompany.size(), 1);
    EXPECT_EQ(ofCompany.first().id, 6100);
    EXPECT_EQ(ofCompany.first().nightPercent, 25.0);
}

// The local copy has id -5 and the cloud row id 1000, so an upsert by id alone would leave two
// rows for ACME. The pull has to remove the copy, and the name that remains is the cloud's.
TEST_F(FullSyncTest, TheCompanyRowReplacesLocalCopiesUnderAnotherId)
{
    CompanyLicensesCompanion copy;
    copy.id = qint64(-5);
    copy.companyCode = kCompany;
    copy.companyName = QStringLiteral("created offline");
    copy.activatedAt = at(1, 8);
    copy.adminPassword = std::optional<QString>("kept hash");
    awaitTask(deviceB->database()->insert(copy));

    syncB();

    const auto rows = rowsOn(*deviceB, &DatabaseTables::companyLicenses);
    QList<CompanyLicense> ofCompany;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(ofCompany),
                 [](const CompanyLicense &row) { return row.companyCode == kCompany; });
    ASSERT_EQ(ofCompany.size(), 1);
    EXPECT_EQ(ofCompany.first().id, 1000);
    EXPECT_EQ(ofCompany.first().companyName, "Company ACME");
}

// ---- failures stay in their row or table

TEST_F(FullSyncTest, AnUnreadableQueuedPushIsSetAsideAndTheSyncGoesOn)
{
    // The tables B pulls when nothing is queued.
    const auto pulledTables = [](const QStringList &lines) {
        QStringList done;
        // Keeps the success lines in the order they were printed, so comparing two results checks
        // the order of the tables as well as their number.
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(done), [](const QString &line) {
            return line.startsWith("[CloudSync] \u2713 PULL \"") && line.endsWith("completato.");
        });
        return done;
    };
    // The first sync runs with an empty queue and gives the reference list for the two later ones.
    const QStringList everyTable = pulledTables(syncB());
    // Guards the comparisons below: two empty lists would be equal as well.
    ASSERT_GE(everyTable.size(), 20);

    // Queued on B in this order: a new client, the truncated payload of
    // another, a third new client.
    const auto newClient = [](qint64 id, const QString &name) {
        Client row;
        row.id = id;
        row.companyCode = kCompany;
        row.name = name;
        row.createdAt = at(14, 9);
        // Queue entries hold the row as JSON text in the form of the cloud row map, so the entry
        // is built with that same map.
        return QString::fromUtf8(QJsonDocument(CloudRowMaps::client(row, false)).toJson(QJsonDocument::Compact));
    };
    // The text breaks off inside a key, so it cannot be parsed at all, although the id at its
    // start still looks readable.
    const QString truncated = QStringLiteral(R"({"id":6201,"company_code":"ACME","na)");
    // The broken entry stands between two good ones: 6200 shows that the queue was worked up to
    // it, 6202 that it was worked past it.
    for (const auto &[id, payload] : QList<std::pair<qint64, QString>>{
             {6200, newClient(6200, "before")}, {6201, truncated}, {6202, newClient(6202, "after")}}) {
        awaitTask(deviceB->database()->insert(PendingPushesCompanion::insert("clients", id, payload)));
    }
    const QString setAside = QStringLiteral("[CloudSync] \u2717 UPSERT messo da parte (contenuto non "
                                            "leggibile), resta in coda senza altri invii: tabella=clients "
                                            "id=6201");

    const QStringList lines = syncB();
    EXPECT_EQ(pulledTables(lines), everyTable);
    // Counted and not just searched for, because the message must appear once in the sync that
    // sets the entry aside.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), setAside), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(rowOn(*deviceB, &DatabaseTables::clients, 6200)->name, "before");
    EXPECT_EQ(rowOn(*deviceB, &DatabaseTables::clients, 6202)->name, "after");
    const auto queued = rowsOn(*deviceB, &DatabaseTables::pendingPushes);
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued.first().recordId, 6201);
    // The entry stays in the queue with its payload unchanged, so nothing the user entered is
    // thrown away.
    EXPECT_EQ(queued.first().payloadJson, truncated);
    // Being set aside is expressed by a refusal count at the limit. Later syncs pass over the
    // entry for that reason, with no separate mark.
    EXPECT_EQ(queued.first().retryCount, CloudSyncService::kMaxPushRefusals);

    // The next sync neither tries it again nor says it again.
    const QStringList again = syncB();
    EXPECT_EQ(pulledTables(again), everyTable);
    EXPECT_FALSE(again.contains(setAside));
    EXPECT_EQ(rowsOn(*deviceB, &DatabaseTables::pendingPushes).size(), 1);
}

TEST_F(FullSyncTest, AMalformedRowOrARefusedTableLeavesTheRestSynced)
{
    // The middle row carries an activity type the program does not know. Rows on both sides of it
    // are valid, so a batch that stopped at the bad row would lose 7003 and one that was dropped
    // whole would lose both.
    cloudWrite("client_contract_stations",
               QJsonArray{QJsonObject{{"id", 7001}, {"company_code", kCompany}, {"client_id", 1002},
                                      {"activity_type", "derattizzazione"}, {"station_code", "S1"}, {"label", "a"}},
                          QJsonObject{{"id", 7002}, {"company_code", kCompany}, {"client_id", 1002},
                                      {"activity_type", "noSuchActivity"}, {"station_code", "S2"}, {"label", "b"}},
                          QJsonObject{{"id", 7003}, {"company_code", kCompany}, {"client_id", 1002},
                                      {"activity_type", "monitoraggio"}, {"station_code", "S3"}, {"label", "c"}}});
    // This row and the ticket message below belong to children of the two tables that fail further
    // down. Their arrival shows that a table goes on being pulled when its parent table could not
    // be read.
    cloudWrite("technician_attendances",
               QJsonArray{QJsonObject{{"id", 7010}, {"company_code", kCompany}, {"technician_id", 1001},
                                      {"technician_name", "T"}, {"clock_in_at", "2025-03-14T08:00:00"},
                                      {"clock_in_rounded", "2025-03-14T08:00:00"}}});
    cloudWrite("ticket_messages", QJsonArray{QJsonObject{{"id", 7020}, {"company_code", kCompany}, {"ticket_id", 1},
                                                         {"sender", "office"}, {"message", "hello"}}});
    // An intervention with two stations of one natural key on B: the cloud's
    // copy under another id is refused by the local table, its sibling goes in.
    cloudWrite("interventions", QJsonArray{QJsonObject{{"id", 7030}, {"company_code", kCompany}, {"client_name", "C"},
                                                       {"status", "inProgress"}, {"approval_status", "notSubmitted"}}});
    cloudWrite("intervention_stations",
               QJsonArray{QJsonObject{{"id", 7032}, {"intervention_id", 7030}, {"activity_type", "derattizzazione"},
                                      {"station_code", "P1"}, {"label", "cloud P1"}},
                          QJsonObject{{"id", 7033}, {"intervention_id", 7030}, {"activity_type", "derattizzazione"},
                                      {"station_code", "P2"}, {"label", "cloud P2"}}});
    // Shares intervention, activity type and station code with cloud row 7032 but has id 7031. The
    // upsert finds no row with its id to update, and the insert breaks the natural key.
    InterventionStationsCompanion seeded;
    seeded.id = qint64(7031);
    seeded.interventionId = qint64(7030);
    seeded.activityType = TechnicianActivityType::derattizzazione;
    seeded.stationCode = QStringLiteral("P1");
    seeded.label = QStringLiteral("seeded on B");
    awaitTask(deviceB->database()->insert(seeded));

    // An answered refusal with the four fields of a PostgREST error. The log has to print each of
    // them and name the server, not the network, as the cause.
    api().injectFault(QJsonObject{{"path", "/rest/v1/technicians"},
                                  {"method", "GET"},
                                  {"status", 404},
                                  {"body", QJsonObject{{"code", "PGRST205"},
                                                       {"message", "Could not find the table"},
                                                       {"details", "none"},
                                                       {"hint", "reload"}}}});
    // Here the connection is dropped with no answer, which the log must report differently from a
    // refusal. A count of 2 makes a repeated request fail as well.
    api().injectFault(QJsonObject{{"path", "/rest/v1/tickets"}, {"method", "GET"}, {"drop", true}, {"count", 2}});

    // Joined into one text because the refusal message runs over several lines.
    const QString log = syncB().join('\n');

    EXPECT_TRUE(rowOn(*deviceB, &DatabaseTables::clientContractStations, 7001).has_value());
    EXPECT_FALSE(rowOn(*deviceB, &DatabaseTables::clientContractStations, 7002).has_value());
    EXPECT_TRUE(rowOn(*deviceB, &DatabaseTables::clientContractStations, 7003).has_value());
    EXPECT_TRUE(log.contains("[CloudSync] ✗ PULL \"client_contract_stations\": riga id=7002 scartata"));

    EXPECT_TRUE(log.contains("[CloudSync] ✗ PULL \"technicians\" RESPINTO DAL SERVER (non è un problema di "
                             "rete/Firewall).\n    code=PGRST205\n    message=Could not find the table\n"
                             "    details=none\n    hint=reload\n    → Se la tabella esiste"));
    EXPECT_TRUE(log.contains("[CloudSync] stack trace PULL \"technicians\""));
    EXPECT_TRUE(rowOn(*deviceB, &DatabaseTables::technicianAttendances, 7010).has_value());

    EXPECT_TRUE(log.contains("[CloudSync] ✗ PULL \"tickets\" FALLITO PRIMA DI RAGGIUNGERE IL SERVER"));
    EXPECT_TRUE(log.contains("    tipo eccezione: NoAnswerError"));
    EXPECT_TRUE(rowOn(*deviceB, &DatabaseTables::ticketMessages, 7020).has_value());

    // The local row keeps its label, so the refused cloud copy has neither replaced nor altered
    // it.
    EXPECT_EQ(rowOn(*deviceB, &DatabaseTables::interventionStations, 7031)->label, "seeded on B");
    EXPECT_FALSE(rowOn(*deviceB, &DatabaseTables::interventionStations, 7032).has_value());
    EXPECT_EQ(rowOn(*deviceB, &DatabaseTables::interventionStations, 7033)->label, "cloud P2");
    EXPECT_TRUE(log.contains("[CloudSync] ✗ PULL \"intervention_stations\": riga id=7032 scartata"));
}

// ---- downloads of the files pulled rows refer to

TEST_F(FullSyncTest, PulledRowsQueueTheFilesTheDeviceLacksOnce)
{
    const QString documents = dir.filePath("documents-b");
    // Replaces the B from prepare, which has no documents folder, with one on a new database file.
    // The assignment destroys the earlier device.
    deviceB = openDevice("b-with-files.sqlite", officeOf("ACME"), documents);
    const Intervention signedOnBoth{.id = 8501, .companyCode = kCompany, .clientName = "C",
                                    .technicianSignaturePath = "/a/8501_t.png", .clientSignaturePath = "/a/8501_c.png",
                                    .createdAt = at(14, 9)};
    Intervention signedOnA = signedOnBoth;
    // The copy keeps A's file names with 8501 in them, while B is expected to queue
    // 8502_client.png. Local names on B are thus built from the row's id and not taken from A's
    // path.
    signedOnA.id = 8502;
    ASSERT_TRUE(awaitTask(deviceA->sync().pushIntervention(signedOnBoth)));
    ASSERT_TRUE(awaitTask(deviceA->sync().pushIntervention(signedOnA)));
    const ArticleCatalogItem article{.id = 8503, .companyCode = kCompany, .code = "ESCA-1", .name = "Esca",
                                     .photoPlaceholder = "/a/esca.jpg"};
    ASSERT_TRUE(awaitTask(deviceA->sync().pushArticle(article)));
    // The remote object ends in .gz and the file type is pdf, so B's cached file is expected as
    // 17_piano.pdf: the name of the object with the extension of the document.
    const ClientDocument document{.id = 8504, .companyCode = kCompany, .clientId = 1002, .title = "Piano",
                                  .fileName = "piano.pdf", .remoteStoragePath = "ACME/client-documents/1002/17_piano.gz",
                                  .fileType = "pdf", .uploadedAt = at(14, 9)};
    ASSERT_TRUE(awaitTask(deviceA->sync().pushClientDocument(document)));
    // B already holds the technician's signature of 8502.
    Intervention onB = signedOnA;
    // With its own technician path set and no client path, B lacks one file of this row, so one
    // download is expected for 8502 and two for 8501.
    onB.technicianSignaturePath = QStringLiteral("/b/8502_t.png");
    onB.clientSignaturePath = std::nullopt;
    awaitTask(deviceB->database()->insert(onB));

    // Files, one line each: bucket, local path relative to B's documents folder.
    const auto queued = [&] {
        QStringList lines;
        const PendingUploadsTable t = deviceB->database()->pendingUploads();
        for (const PendingUpload &row : awaitTask(deviceB->database()->select(t).get())) {
            EXPECT_EQ(row.direction, PendingUploadDirection::download);
            lines << row.bucketId + " " + QDir(documents).relativeFilePath(row.localFilePath);
        }
        // Sorted, so the comparison does not depend on the order in which the sync queued the
        // files.
        lines.sort();
        return lines;
    };
    syncB();
    const QStringList expected = {
        "article-photos article_photos/ACME/ESCA-1.jpg",
        "client-documents client_documents_cache/17_piano.pdf",
        "signatures signatures/8501_client.png",
        "signatures signatures/8501_technician.png",
        "signatures signatures/8502_client.png",
    };
    EXPECT_EQ(queued(), expected);
    // The five downloads are still waiting when this sync runs, so it has to notice the queued
    // rows and must not judge by missing files alone.
    syncB();
    EXPECT_EQ(queued(), expected) << "a second sync queued a download again";
    // The pull has written row 8502 but left B's own path in place.
    EXPECT_EQ(rowOn(*deviceB, &DatabaseTables::interventions, 8502)->technicianSignaturePath, "/b/8502_t.png");
}

// ---- the campaign this device records

TEST_F(FullSyncTest, ACampaignThisDeviceRecordsKeepsItsStatusPathAndLength)
{
    // cloudWins says whose status, path and length the row must hold after the sync. The name is
    // not part of that choice and comes from the cloud in all four cases.
    struct Case {
        const char *name;
        int localPoints;
        CampaignTrackingStatus cloudStatus;
        int cloudPoints;
        bool cloudWins;
    };
    // The number of points decides: with 3 points against 1 or 2 the device keeps its recording,
    // with 1 against 4 it takes the cloud's. A completed campaign overrides this, so 3 points give
    // way to 1.
    const QList<Case> cases = {
        {"the cloud is behind the recording", 3, CampaignTrackingStatus::tracking, 1, false},
        {"the cloud is paused but shorter", 3, CampaignTrackingStatus::paused, 2, false},
        {"the campaign was completed", 3, CampaignTrackingStatus::completed, 1, true},
        {"this device only follows a longer recording", 1, CampaignTrackingStatus::tracking, 4, true},
    };
    qint64 id = 8000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new id for each case, 8001 to 8004, keeps the cases apart in the one database they
        // share.
        ++id;
        const AdulticideCampaign local{.id = id, .companyCode = kCompany, .name = "local name",
                                       .technicianPathJson = pathOf(c.localPoints), .lengthMeters = 300,
                                       .trackingStatus = CampaignTrackingStatus::tracking, .createdAt = at(14, 9)};
        awaitTask(deviceB->database()->insert(local));
        // Copied from the local row, so the two differ just in the fields set below. The cloud's
        // length is 100 against 300 even where the cloud wins, which shows that the length does
        // not decide the winner.
        AdulticideCampaign cloud = local;
        cloud.name = QStringLiteral("renamed in the office");
        cloud.technicianPathJson = pathOf(c.cloudPoints);
        cloud.lengthMeters = 100;
        cloud.trackingStatus = c.cloudStatus;
        ASSERT_TRUE(awaitTask(deviceA->sync().pushAdulticideCampaign(cloud)));

        syncB();

        const AdulticideCampaign after = *rowOn(*deviceB, &DatabaseTables::adulticideCampaigns, id);
        EXPECT_EQ(after.name, "renamed in the office");
        const AdulticideCampaign &expected = c.cloudWins ? cloud : local;
        EXPECT_EQ(after.trackingStatus, expected.trackingStatus);
        EXPECT_EQ(after.technicianPathJson, expected.technicianPathJson);
        EXPECT_EQ(after.lengthMeters, expected.lengthMeters);
    }
}

// ---- the operator

TEST_F(FullSyncTest, TheOperatorsSyncPullsEveryCompanyRowAndTheReleaseList)
{
    // A second company, so that a pull still filtered by one company code would be noticed.
    seedCompany("BORO", 2000);
    seed("app_releases", QJsonArray{QJsonObject{{"id", 9001}, {"company_code", "PLATFORM"}, {"platform", "windows"},
                                                {"version_label", "1.1.4"}, {"file_name", "setup.exe"},
                                                {"remote_storage_path", "PLATFORM/app-releases/setup.exe"},
                                                {"uploaded_at", "2025-03-14T09:00:00"}}});
    const auto operatorDevice =
        openDevice("operator.sqlite", {std::nullopt, QString::fromStdString(api().env().operatorEmail),
                                       QString::fromStdString(api().env().operatorPassword)});
    MessageCapture capture;
    awaitTask(operatorDevice->runSync());

    QStringList codes;
    for (const CompanyLicense &license : rowsOn(*operatorDevice, &DatabaseTables::companyLicenses)) {
        codes.append(license.companyCode);
    }
    EXPECT_TRUE(codes.contains("ACME"));
    EXPECT_TRUE(codes.contains("BORO"));
    EXPECT_EQ(rowOn(*operatorDevice, &DatabaseTables::companyLicenses, 2000)->companyName, "Company BORO");
    EXPECT_EQ(rowOn(*operatorDevice, &DatabaseTables::appReleases, 9001)->versionLabel, "1.1.4");
    // The line states that no filter was used and counts two rows, ACME from prepare and BORO from
    // above.
    EXPECT_TRUE(capture.lines().contains("[CloudSync]   \"company_licenses\" (tutte, nessun filtro) → 2 riga/e."));

    // The operator's settings row: the cloud's password hash only.
    seed("super_admin_settings", QJsonArray{QJsonObject{{"slug", "SUPERADMIN"}, {"password_hash", "pbkdf2$1$a$b"}}});
    // The settings row is seeded after the operator's sync has run, so it is fetched by a direct
    // call to its own pull.
    awaitTask(operatorDevice->sync().pullSuperAdminSettings(operatorDevice->database()));
    const auto settings = rowsOn(*operatorDevice, &DatabaseTables::superAdminSettings);
    ASSERT_EQ(settings.size(), 1);
    EXPECT_EQ(settings.first().slug, "SUPERADMIN");
    EXPECT_EQ(settings.first().passwordHash, "pbkdf2$1$a$b");
}

// ---- a sync that changes nothing

TEST_F(FullSyncTest, ASecondSyncOfAnUnchangedCompanyWakesNoWatchStream)
{
    cloudWrite("clients", QJsonArray{QJsonObject{{"id", 6500}, {"company_code", kCompany}, {"name", "first"}}});
    cloudWrite("company_payroll_settings", QJsonArray{QJsonObject{{"id", 6501}, {"company_code", kCompany}}});
    // Brings B up to date first, so the sync measured below finds nothing to change.
    syncB();

    // One counter for all streams: with n streams it stands at n after their first emissions, and
    // that is the value it has to keep.
    int emissions = 0;
    // The result has to stay in scope: it represents the running streams, and its size is the
    // baseline for the count.
    const auto watching = deviceB->watchSyncedTables([&emissions] { ++emissions; });
    // Each stream emits once when it starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return emissions == int(watching.size()); }));

    syncB();
    // Emissions arrive through the event loop, so a late one gets 200 ms to show up before the
    // count is compared.
    QTest::qWait(200);
    EXPECT_EQ(emissions, int(watching.size())) << "an unchanged sync woke a watch stream";

    // The counterpart: a real change has to raise the count. Without it the test would also pass
    // with streams that no longer emit.
    cloudWrite("clients", QJsonArray{QJsonObject{{"id", 6500}, {"company_code", kCompany}, {"name", "second"}}});
    syncB();
    // Greater than, not equal, because the test does not fix how many streams one changed client
    // wakes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return emissions > int(watching.size()); }));
    EXPECT_EQ(rowOn(*deviceB, &DatabaseTables::clients, 6500)->name, "second");
}

// The read-only guard lets through the writes of the sync only: a screen's
// write made while a read-only company's sync waits on the network is
// refused, and the rows the sync receives after the wait still land.
TEST_F(FullSyncTest, WhileAReadOnlyCompanysSyncWaitsOnlyItsOwnWritesPass)
{
    cloudWrite("clients",
               QJsonArray{QJsonObject{{"id", 6700}, {"company_code", kCompany}, {"name", "dal server"}}});
    cloudWrite(
        "technicians",
        QJsonArray{QJsonObject{
            {"id", 6701}, {"company_code", kCompany}, {"full_name", "Nuovo"}, {"technician_code", "T9"}}});
    // Clients are pulled before technicians, so this delay holds the sync at a point where the
    // first table has landed and the second is still awaited.
    api().injectFault(QJsonObject{{"path", "/rest/v1/technicians"}, {"delayMs", 1500}});
    TenantWriteGuard::setReadOnly(true);
    // The guard is a static setting that outlasts the test, and a failed ASSERT returns early.
    // Resetting it in a destructor covers that way out too, so later tests can write again.
    struct Writable {
        ~Writable() { TenantWriteGuard::setReadOnly(false); }
    } writable;

    // Started but not awaited: the sync goes on whenever the event loop runs, here inside
    // qWaitFor, while the test acts as the screen.
    QCoro::Task<void> sync = deviceB->runSync();
    // The arrival of 6700 marks the moment to try the foreign write. It also shows that the sync
    // itself may write although the company is read-only.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return rowOn(*deviceB, &DatabaseTables::clients, 6700).has_value(); }, 5000));
    // If the sync had already ended, the refusal below would say nothing about a write made during
    // the wait.
    EXPECT_FALSE(sync.isReady()) << "the sync did not wait on the delayed table";
    EXPECT_THROW(
        awaitTask(deviceB->database()->insert(ClientsCompanion::insert(QStringLiteral("dallo schermo")))),
        ReadOnlyTenantException);
    // The task is moved because awaiting takes it over. After this the delayed table has been
    // answered and stored.
    awaitTask(std::move(sync));

    EXPECT_EQ(rowOn(*deviceB, &DatabaseTables::technicians, 6701)->fullName, "Nuovo");
    const auto clients = deviceB->database()->clients();
    // Looks the refused name up in the table, since an exception alone does not prove that nothing
    // was written.
    EXPECT_TRUE(awaitTask(deviceB->database()
                              ->select(clients)
                              .where(clients.name.equals(QStringLiteral("dallo schermo")))
                              .get())
                    .isEmpty());
}

// ---- the command-line runner

TEST_F(FullSyncTest, TheRunnerOpensAFileAndRunsOneSync)
{
    const QString file = dir.filePath("runner.sqlite");
    QProcess runner;
    // With just a file name the runner opens or creates the database, prints its schema version
    // and ends without a sync.
    runner.start(QStringLiteral(VANTORO_SYNCCLI), {file});
    ASSERT_TRUE(runner.waitForFinished(30000));
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
    EXPECT_EQ(runner.readAllStandardOutput().trimmed(), QByteArray("schema ") + QByteArray::number(AppDatabase::schemaVersion));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment, not the argument list. The set starts from the
    // system environment, so the runner keeps the variables it needs to start.
    env.insert("VANTORO_SYNC_PASSWORD", "office-pass-ACME");
    runner.setProcessEnvironment(env);
    // Uses the file created by the first run. The company code is given in lower case on purpose:
    // the log below shows company_code=ACME, so the runner converts it.
    runner.start(QStringLiteral(VANTORO_SYNCCLI),
                 {file, "--backend", QString::fromStdString(api().env().url), "--key",
                  QString::fromStdString(api().env().publishableKey), "--company", "acme", "--email",
                  QString::fromStdString(officeEmail("ACME")), "--queue"});
    ASSERT_TRUE(runner.waitForFinished(30000));
    // The table counts are expected on standard output and the sync log on standard error, so both
    // are read and checked separately.
    const QString out = QString::fromUtf8(runner.readAllStandardOutput());
    const QString err = QString::fromUtf8(runner.readAllStandardError());
    EXPECT_EQ(runner.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains("sync done in")) << out.toStdString();
    // One line for each table: the name, padding and the row count.
    EXPECT_TRUE(out.contains(QRegularExpression("\ntechnicians +\\d+\n")));
    EXPECT_TRUE(err.contains("[CloudSync]   \"technicians\" per company_code=ACME → 1 riga/e."));
    EXPECT_TRUE(err.contains("[CloudSync] ✓ PULL \"company_holidays\" completato."));

    env.insert("VANTORO_SYNC_PASSWORD", "wrong");
    runner.setProcessEnvironment(env);
    runner.start(QStringLiteral(VANTORO_SYNCCLI),
                 {file, "--backend", QString::fromStdString(api().env().url), "--company", "ACME", "--email",
                  QString::fromStdString(officeEmail("ACME"))});
    ASSERT_TRUE(runner.waitForFinished(30000));
    // A failed sign-in ends with 2, which a script can tell from the 1 that refused arguments give
    // in the next test.
    EXPECT_EQ(runner.exitCode(), 2);
}

// --write writes rows as the program's repositories do and pushes them: a new
// row whole, then an update with only the keys it gives; both reach another
// device.
TEST_F(FullSyncTest, RowsTheRunnerWritesReachASecondDevice)
{
    const QString file = dir.filePath("writer.sqlite");
    const QString rowsFile = dir.filePath("rows.json");
    // Writes the rows to a file, runs the program once and returns its output. Each call uses the
    // same database file, so the second one finds the client the first has inserted.
    const auto runWrite = [&](const QByteArray &rows) {
        QFile out(rowsFile);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(rows);
        // Closed before the runner starts, so the other process reads the complete text and not
        // what has been flushed so far.
        out.close();
        QProcess runner;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VANTORO_SYNC_PASSWORD", "office-pass-ACME");
        runner.setProcessEnvironment(env);
        runner.start(QStringLiteral(VANTORO_SYNCCLI),
                     {file, rowsFile, "--backend", QString::fromStdString(api().env().url), "--key",
                      QString::fromStdString(api().env().publishableKey), "--company", "ACME", "--email",
                      QString::fromStdString(officeEmail("ACME")), "--write", "clients"});
        EXPECT_TRUE(runner.waitForFinished(30000));
        EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
        return QString::fromUtf8(runner.readAllStandardOutput());
    };

    const QString inserted = runWrite(R"([{"id": 6800, "company_code": "ACME", "name": "Scritto",
        "city": "Parma", "notice_hours": 12, "created_at": "2025-03-14T09:30:00"}])");
    // "Sent at once 1" means that the push succeeded directly, so the row does not depend on a
    // later run to reach the cloud.
    EXPECT_TRUE(inserted.contains("written clients 1, sent at once 1")) << inserted.toStdString();
    syncB();
    auto client = rowOn(*deviceB, &DatabaseTables::clients, 6800);
    ASSERT_TRUE(client.has_value());
    EXPECT_EQ(client->name, "Scritto");
    EXPECT_EQ(client->city, std::optional<QString>("Parma"));
    EXPECT_EQ(client->noticeHours, 12);

    // Only the key and the name are given. City and notice hours must survive in the cloud as
    // well, since the checks below read them on B after another sync.
    runWrite(R"([{"id": 6800, "name": "Rinominato"}])");
    syncB();
    client = rowOn(*deviceB, &DatabaseTables::clients, 6800);
    ASSERT_TRUE(client.has_value());
    EXPECT_EQ(client->name, "Rinominato");
    EXPECT_EQ(client->city, std::optional<QString>("Parma"));
    EXPECT_EQ(client->noticeHours, 12);
    // The timestamp was written without a time zone and is read back as local time, so 09:30 stays
    // 09:30.
    EXPECT_EQ(client->createdAt, QDateTime(QDate(2025, 3, 14), QTime(9, 30)));

    // A table the runner does not write, or rows that are no list, are refused before anything runs.
    QProcess refused;
    // The rows file still holds the valid list of the last run, so the table name is what gets
    // this call refused. pending_pushes belongs to the sync's own bookkeeping and is not open to
    // --write.
    refused.start(QStringLiteral(VANTORO_SYNCCLI),
                  {file, rowsFile, "--company", "ACME", "--email", "x@y", "--write", "pending_pushes"});
    ASSERT_TRUE(refused.waitForFinished(30000));
    EXPECT_EQ(refused.exitCode(), 1);
}

// With a documents folder, the runner's pull queues the files the device
// lacks and --queue fetches them there.
TEST_F(FullSyncTest, TheRunnerFetchesPulledFilesIntoItsDocumentsFolder)
{
    // The length is given because these are raw bytes, not text: 8 bytes up to the second line
    // feed and 6 for " firma" make 14.
    const QByteArray signature = QByteArray("\x89PNG\r\n\x1a\n firma", 14);
    const QString remotePath = QStringLiteral("ACME/signatures/6600_technician.png");
    // The object is stored before the row that refers to it, so the download finds it. A's client
    // is used only for its office session.
    awaitTask(
        CloudFiles::forBackend(deviceA->backendClient())
            ->uploadBytes(QStringLiteral("signatures"), remotePath, signature, QStringLiteral("image/png")));
    cloudWrite("interventions", QJsonArray{QJsonObject{{"id", 6600},
                                                       {"company_code", kCompany},
                                                       {"client_name", "Cliente"},
                                                       {"technician_signature_path", remotePath},
                                                       {"status", "completed"},
                                                       {"approval_status", "pendingApproval"},
                                                       {"created_at", "2025-03-14T09:00:00"}}});

    const QString documents = dir.filePath("runner-documents");
    QProcess runner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTORO_SYNC_PASSWORD", "office-pass-ACME");
    runner.setProcessEnvironment(env);
    // A new database file, so this device has no signature yet. The pull queues the download and
    // --queue works through that queue in the same run.
    runner.start(QStringLiteral(VANTORO_SYNCCLI),
                 {dir.filePath("runner-files.sqlite"), "--backend", QString::fromStdString(api().env().url),
                  "--key", QString::fromStdString(api().env().publishableKey), "--company", "ACME", "--email",
                  QString::fromStdString(officeEmail("ACME")), "--documents", documents, "--queue"});
    ASSERT_TRUE(runner.waitForFinished(30000));
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
    // The documents folder mirrors the bucket: the object 6600_technician.png ends up under
    // signatures with the same name.
    QFile landed(QDir(documents).filePath("signatures/6600_technician.png"));
    ASSERT_TRUE(landed.open(QIODevice::ReadOnly)) << runner.readAllStandardError().toStdString();
    // Compared byte for byte, so a conversion of line ends or a cut at a special byte would be
    // noticed.
    EXPECT_EQ(landed.readAll(), signature);
}

} // namespace
