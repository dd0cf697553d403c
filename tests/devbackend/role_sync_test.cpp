// The program's own sync against the stand-in's role policies, for each role:
// signed in as the program signs in, its full sync brings exactly its part
// into a device's database without a refused table, and so do reads shaped
// like the pulls (the company filter, pages ordered by id descending, the
// intervention children by intervention id); its own writes go out through
// the program's push operations and deletions, all accepted. A client's pull leaves out the office's
// password; a copy of a row older than the cloud's still lands, keeping the columns the role does not own.
#include "core/cloud/cloud_sync_fixture.h"

#include "core/cloud/table_query.h"
#include "core/database/database_test_support.h"
#include "core/utils/password_hash.h"

#include <map>
#include <set>

using namespace cloud_sync_testing;

namespace {

// Every timestamp the tests push falls in March 2025, so runs don't depend on the current date:
// at(14, 9) is 14 March at 09:00 and at(25, 0) is midnight on the 25th. The zone is local time,
// and the seeded strings such as 2025-03-14T09:00:00 carry no zone of their own. The hour must be
// between 0 and 23 for QTime to be valid.
QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, 0), Qt::LocalTime);
}

// The tables of the full sync, in its order; the three intervention child
// tables are read by intervention id.
const char *const kPulledTables[] = {
    "clients",
    "client_contract_stations",
    "technicians",
    "technician_attendances",
    "technician_expenses",
    "interventions",
    "intervention_activities",
    "custom_activity_types",
    "intervention_custom_activities",
    "intervention_stations",
    "warehouse_stock_items",
    "warehouse_movements",
    "tickets",
    "ticket_messages",
    "adulticide_campaigns",
    "larvicide_campaigns",
    "larvicide_points",
    "article_categories",
    "article_catalog_items",
    "client_documents",
    "company_material_safety_sheets",
    "company_branding_settings",
    "company_attendance_settings",
    "company_certifications",
    "company_vehicles",
    "company_payroll_settings",
    "company_holidays",
};

// Rows of these tables are seeded without a company_code, so a company filter can't select them.
// pull() asks here which filter to use, and a table listed here must come after interventions in
// kPulledTables, because its filter is built from the intervention ids read before.
bool isInterventionChild(const std::string &table)
{
    return table == "intervention_activities" || table == "intervention_custom_activities" ||
           table == "intervention_stations";
}

using RowIds = std::map<std::string, std::set<qint64>>;

// What the sync of the office or a technician brings: the whole company.
const RowIds kCompanyRows = {
    {"clients", {1002, 1003}},
    {"client_contract_stations", {1015}},
    {"technicians", {1001, 1004}},
    {"technician_attendances", {1040}},
    {"technician_expenses", {1041}},
    {"interventions", {1010, 1011}},
    {"intervention_activities", {1012, 1112}},
    {"custom_activity_types", {1014}},
    {"intervention_stations", {1013}},
    {"warehouse_stock_items", {1016}},
    {"warehouse_movements", {1042}},
    {"tickets", {1018}},
    {"ticket_messages", {1043}},
    {"adulticide_campaigns", {1021}},
    {"larvicide_campaigns", {1020}},
    {"larvicide_points", {1044}},
    {"article_categories", {1028}},
    {"article_catalog_items", {1017}},
    {"client_documents", {1019, 1045}},
    {"company_material_safety_sheets", {1026}},
    {"company_branding_settings", {1024}},
    {"company_attendance_settings", {1022}},
    {"company_certifications", {1025}},
    {"company_vehicles", {1027}},
    {"company_payroll_settings", {1029}},
    {"company_holidays", {1023}},
};

// What a technician's sync brings: the whole company, but of the client
// documents only those visible to technicians.
const RowIds kTechnicianRows = [] {
    // A copy of the office's map, so a row added to kCompanyRows is expected of technicians too
    // unless it is overridden here. kCompanyRows must stay defined above this constant: both are
    // built at start-up in the order they are written, and copying it earlier would read a map
    // that isn't built yet.
    RowIds rows = kCompanyRows;
    // The assignment replaces the whole set {1019, 1045} instead of adding to it. Document 1045 is
    // seeded with visible_to_technician set to true; 1019 is seeded without that column and stays
    // hidden from technicians.
    rows["client_documents"] = {1045};
    return rows;
}();

// What a client's sync brings: its client's rows and its portal's.
const RowIds kClientRows = {
    {"clients", {1002}},
    {"interventions", {1010}},
    {"intervention_activities", {1012}},
    {"intervention_stations", {1013}},
    {"adulticide_campaigns", {1021}},
    {"larvicide_campaigns", {1020}},
    {"larvicide_points", {1044}},
    {"article_catalog_items", {1017}},
    {"client_documents", {1019, 1045}},
    {"company_material_safety_sheets", {1026}},
    {"company_branding_settings", {1024}},
    {"company_certifications", {1025}},
};

// Adds to the base company a second client (1003), a second technician (1004) and rows hanging
// from both, so that each role has something to see and something to miss. The helpers read as the
// role currently signed in, so a test signs in first and then pulls, pushes and checks the queues.
class RoleSyncTest : public CloudSyncFixture {
protected:
    // The base step must run first, since the rows below point at client 1002 and technician 1001.
    // Ids are fixed here and repeated in the expected maps above: a row added for a pulled table
    // also needs its id in kCompanyRows, and in kClientRows if client 1002 may see it.
    void prepare() override
    {
        CloudSyncFixture::prepare(); // ACME: registry 1000, technician 1001, client 1002
        // Takes the row by value and returns it with the company code added, so the literals below
        // stay short. The intervention activities and stations are written without it, because
        // they belong to a company only through their intervention_id.
        const auto acme = [](QJsonObject row) {
            row.insert("company_code", kCompany);
            return row;
        };
        // A list and not a map, because a table can occur more than once and the order counts:
        // parents stand before the rows that refer to them, such as ticket 1018 before message
        // 1043, attendance 1040 before expense 1041 and campaign 1020 before point 1044.
        // Intervention 1011 and ticket 1018 belong to client 1003, so client 1002 must not receive
        // them or their children.
        const struct {
            // Technician 1004 is seeded without a login password on purpose: the full sync test at
            // the end relies on the cloud having no hash for that row.
            const char *table;
            QJsonObject row;
        } rows[] = {
            {"clients", acme({{"id", 1003}, {"name", "Altro Cliente"}})},
            {"technicians", acme({{"id", 1004}, {"full_name", "Altro Tecnico"}, {"technician_code", "T2"}})},
            {"interventions", acme({{"id", 1010},
                                    {"client_id", 1002},
                                    {"client_name", "Cliente ACME"},
                                    {"assigned_technician", "Tecnico ACME"},
                                    {"created_at", "2025-03-14T09:00:00"}})},
            {"interventions", acme({{"id", 1011}, {"client_id", 1003}, {"client_name", "Altro Cliente"}})},
            {"intervention_activities",
             {{"id", 1012}, {"intervention_id", 1010}, {"activity_type", "altro"}}},
            {"intervention_activities",
             {{"id", 1112}, {"intervention_id", 1011}, {"activity_type", "altro"}}},
            {"intervention_stations",
             {{"id", 1013},
              {"intervention_id", 1010},
              {"activity_type", "derattizzazione"},
              {"station_code", "P1"},
              {"label", "Ingresso"}}},
            {"custom_activity_types", acme({{"id", 1014}, {"name", "Extra"}})},
            {"client_contract_stations", acme({{"id", 1015},
                                               {"client_id", 1002},
                                               {"activity_type", "derattizzazione"},
                                               {"station_code", "P1"},
                                               {"label", "Ingresso"},
                                               {"created_at", "2025-03-14T09:00:00"}})},
            {"warehouse_stock_items", acme({{"id", 1016},
                                            {"article_code", "ART-1"},
                                            {"article_name", "Esca"},
                                            {"unit", "pz"},
                                            {"quantity_on_hand", 10.0}})},
            {"article_catalog_items", acme({{"id", 1017}, {"code", "ART-1"}, {"name", "Esca"}})},
            {"tickets", acme({{"id", 1018}, {"client_id", 1003}, {"title", "Altro"}, {"description", "-"}})},
            {"client_documents", acme({{"id", 1019},
                                       {"client_id", 1002},
                                       {"title", "Planimetria"},
                                       {"file_name", "plan.pdf"},
                                       {"remote_storage_path", "ACME/client-documents/1002/plan.pdf"},
                                       {"file_type", "pdf"},
                                       {"uploaded_at", "2025-03-14T09:00:00"}})},
            {"client_documents", acme({{"id", 1045},
                                       {"client_id", 1002},
                                       {"title", "Accessi"},
                                       {"file_name", "accessi.pdf"},
                                       {"remote_storage_path", "ACME/client-documents/1002/accessi.pdf"},
                                       {"file_type", "pdf"},
                                       {"visible_to_technician", true},
                                       {"uploaded_at", "2025-03-14T10:00:00"}})},
            {"larvicide_campaigns", acme({{"id", 1020},
                                          {"client_id", 1002},
                                          {"client_name", "Cliente ACME"},
                                          {"name", "Tombini"},
                                          {"assigned_technician", "Tecnico ACME"},
                                          {"created_at", "2025-03-14T09:00:00"}})},
            {"adulticide_campaigns", acme({{"id", 1021},
                                           {"client_id", 1002},
                                           {"client_name", "Cliente ACME"},
                                           {"name", "Zanzare"},
                                           {"assigned_technician", "Tecnico ACME"},
                                           {"created_at", "2025-03-14T09:00:00"}})},
            {"company_attendance_settings", acme({{"id", 1022}, {"holiday_country_code", "IT"}})},
            {"company_holidays", acme({{"id", 1023},
                                       {"date", "2025-12-25T00:00:00"},
                                       {"name", "Natale"},
                                       {"status", "confirmed"}})},
            {"company_branding_settings", acme({{"id", 1024}, {"display_name", "ACME Disinfestazioni"}})},
            {"company_certifications", acme({{"id", 1025}, {"title", "ISO"}})},
            {"company_material_safety_sheets",
             acme({{"id", 1026},
                   {"title", "Esca"},
                   {"file_name", "esca.pdf"},
                   {"remote_storage_path", "ACME/material-safety-sheets/esca.pdf"},
                   {"file_type", "pdf"}})},
            {"company_vehicles", acme({{"id", 1027}, {"plate", "AB123CD"}})},
            {"article_categories", acme({{"id", 1028}, {"name", "Esche"}})},
            {"company_payroll_settings", acme({{"id", 1029}})},
            {"technician_attendances", acme({{"id", 1040},
                                             {"technician_id", 1004},
                                             {"technician_name", "Altro Tecnico"},
                                             {"clock_in_at", "2025-03-14T08:00:00"},
                                             {"clock_in_rounded", "2025-03-14T08:00:00"}})},
            {"technician_expenses",
             acme({{"id", 1041}, {"attendance_id", 1040}, {"technician_id", 1004}, {"amount", 3.0}})},
            {"warehouse_movements", acme({{"id", 1042},
                                          {"intervention_id", 1011},
                                          {"article_code", "ART-1"},
                                          {"quantity", 1.0},
                                          {"reason", "Attività: Altro"}})},
            {"ticket_messages",
             acme({{"id", 1043}, {"ticket_id", 1018}, {"sender", "office"}, {"message", "ok"}})},
            {"larvicide_points", acme({{"id", 1044},
                                       {"campaign_id", 1020},
                                       {"latitude", 45.0},
                                       {"longitude", 9.0},
                                       {"treated", true}})},
        };
        // Rows go in one at a time, and the first fatal failure ends the preparation with the
        // table's name in the message. Without that stop, a missing parent would show up later as
        // a confusing difference in the pulled ids.
        for (const auto &r : rows) {
            ASSERT_NO_FATAL_FAILURE(seed(r.table, QJsonArray{r.row})) << r.table;
        }
        // The second company gives the backend rows that none of the ACME roles may see, with ids
        // from 5000 up that can't be confused with ACME's. It also accounts for the second licence
        // row that the operator's unfiltered read expects.
        ASSERT_NO_FATAL_FAILURE(seedCompany("OTHER", 5000));
        seed("interventions",
             QJsonArray{QJsonObject{{"id", 5010}, {"company_code", "OTHER"}, {"client_name", "x"}}});
    }

    // Signs in through the same service the pushes use, so later reads and writes run with the
    // client's rights. It returns void because ASSERT_EQ leaves the function with a plain return
    // when it fails.
    void signInClient()
    {
        ASSERT_EQ(awaitTask(signInService(service, kCompany,
                                          QString::fromStdString(devbackend_testing::clientEmail("ACME")),
                                          QStringLiteral("client-pass-ACME"))),
                  CloudSessionState::active);
    }

    // One table read as the pulls read it: the company's rows (or, for an
    // intervention child table, the rows of these interventions) in pages
    // of 1000 ordered by id descending.
    QJsonArray pull(const std::string &table, const QJsonArray &interventionIds = {})
    {
        // Pages are gathered until a short one arrives. With 2500 rows the reads start at offsets
        // 0, 1000 and 2000, and the third page of 500 ends the loop; with exactly 1000 rows a
        // second, empty page is needed to end it. The result keeps the descending id order, which
        // some callers rely on when they take first() or last().
        QJsonArray rows;
        for (qint64 offset = 0;; offset += 1000) {
            TableQuery query = client->from(QString::fromStdString(table));
            // The two filters exclude each other. For a child table the caller has to pass the
            // intervention ids, since the default is an empty list; for other tables the ids are
            // ignored, so pullAll() can hand them over on every call.
            if (isInterventionChild(table)) {
                query.in(QStringLiteral("intervention_id"), interventionIds);
            } else {
                query.eq(QStringLiteral("company_code"), kCompany);
            }
            // Sorting by a unique column gives each row a fixed place across requests. Without it
            // the server could order two pages differently, and an offset read could then skip one
            // row and return another twice.
            query.order(QStringLiteral("id"), SortOrder::Descending, NullsOrder::Last)
                .offset(offset)
                .limit(1000);
            const QJsonArray page = awaitTask(query.get());
            for (const QJsonValue &row : page) {
                rows.append(row);
            }
            // The limit here, the step of the offset and the limit of the query must stay the same
            // number. A smaller limit in the query alone would make the first full page look like
            // the last one.
            if (page.size() < 1000) {
                return rows;
            }
        }
    }

    // Every pulled table: the ids it brought.
    RowIds pullAll()
    {
        // An entry is created only when a row arrives, so a table that brings nothing has no key
        // at all. That is why the expected maps leave such tables out:
        // intervention_custom_activities is pulled but has no seeded rows, and an empty set listed
        // for it would make the comparison fail.
        RowIds ids;
        QJsonArray interventionIds;
        for (const char *table : kPulledTables) {
            const QJsonArray rows = pull(table, interventionIds);
            for (const QJsonValue &row : rows) {
                ids[table].insert(row.toObject().value("id").toInteger());
                // The ids collected here feed the three child tables later in the same loop, so
                // the children are asked only for interventions this role could read. For the
                // client that is 1010 alone; for the office and the technician it is 1011 and
                // 1010.
                if (std::string(table) == "interventions") {
                    interventionIds.append(row.toObject().value("id"));
                }
            }
        }
        return ids;
    }

    // The licence is read apart from pullAll() because its columns matter here, not its id. When
    // no row is visible the result is an empty object, on which contains() is false and value() is
    // undefined, not null.
    QJsonObject pulledLicense()
    {
        TableQuery query = client->from(QStringLiteral("company_licenses"));
        query.eq(QStringLiteral("company_code"), kCompany).limit(1);
        const QJsonArray rows = awaitTask(query.get());
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

    // Deletions are awaited in the tests without looking at a result, so the queue is where a
    // refusal of one would show. Call it after the writes it should cover and before relying on
    // the cloud's rows.
    void expectNothingQueued()
    {
        EXPECT_TRUE(queuedPushes().isEmpty()) << "a push of the role's own write was refused";
        EXPECT_TRUE(queuedDeletions().isEmpty()) << "a deletion of the role's own row was refused";
    }
};

// The pull comes before the writes because the pushes below create rows 1030 to 1035, which would
// no longer match the expected ids. The writes then follow the order of real work: the
// intervention and its parts, the campaigns, the shift, the deletions, and the password last,
// since it changes the session.
TEST_F(RoleSyncTest, ATechnicianPullsItsCompanyAndItsFieldWorkLands)
{
    signInTechnician();
    const RowIds pulled = pullAll();
    // The whole company but the documents hidden from technicians, and
    // nothing of another company.
    const RowIds &expected = kTechnicianRows;
    EXPECT_EQ(pulled, expected);
    // No password hash but its own reaches a technician.
    EXPECT_FALSE(pulledLicense().contains("admin_password"));

    // The field work of an intervention, as the technician's repositories push it.
    ASSERT_TRUE(awaitTask(
        service->pushIntervention(Intervention{.id = 1010,
                                               .companyCode = kCompany,
                                               .clientId = 1002,
                                               .clientName = "Cliente ACME",
                                               .assignedTechnician = "Tecnico ACME",
                                               .startedAt = at(14, 9),
                                               .technicianNotes = "fatto",
                                               .technicianSignaturePath = "",
                                               .status = InterventionStatus::completed,
                                               .approvalStatus = ReportApprovalStatus::pendingApproval,
                                               .createdAt = at(14, 9),
                                               .completedAt = at(14, 11)})));
    // Activity 1012 already exists from the seeding, so this push changes a stored row. The custom
    // activity after it takes the other path: 1030 is a new id in a table that was empty until
    // now, and it refers to the seeded type 1014.
    ASSERT_TRUE(awaitTask(
        service->pushInterventionActivity(InterventionActivity{.id = 1012,
                                                               .interventionId = 1010,
                                                               .activityType = TechnicianActivityType::altro,
                                                               .completed = true,
                                                               .completedAt = at(14, 10),
                                                               .selectedArticleCode = "ART-1"})));
    ASSERT_TRUE(awaitTask(service->pushInterventionCustomActivity(InterventionCustomActivity{
        .id = 1030, .interventionId = 1010, .customActivityId = 1014, .name = "Extra", .completed = true})));
    // The station has no company field, so the company code travels as a separate argument.
    // Larvicide points and ticket messages are pushed in the same way.
    ASSERT_TRUE(awaitTask(
        service->pushInterventionStation(InterventionStation{.id = 1013,
                                                             .interventionId = 1010,
                                                             .stationCode = "P1",
                                                             .label = "Ingresso",
                                                             .verified = true,
                                                             .baitConsumption = BaitConsumption::p25,
                                                             .confirmedAt = at(14, 10)},
                                         kCompany)));
    // The stock was seeded at 10.0 and the movement below takes 1.0, which gives the 9.0 pushed
    // here. The two are independent writes: deleting the movement later doesn't put the unit back,
    // and the check at the end still expects 9.0.
    ASSERT_TRUE(awaitTask(service->pushWarehouseStockItem(WarehouseStockItem{.id = 1016,
                                                                             .companyCode = kCompany,
                                                                             .articleCode = "ART-1",
                                                                             .articleName = "Esca",
                                                                             .unit = "pz",
                                                                             .quantityOnHand = 9.0})));
    const WarehouseMovement movement{.id = 1031,
                                     .interventionId = 1010,
                                     .companyCode = kCompany,
                                     .articleCode = "ART-1",
                                     .quantity = 1.0,
                                     .reason = "Attività: Altro",
                                     .occurredAt = at(14, 10)};
    ASSERT_TRUE(awaitTask(service->pushWarehouseMovement(movement)));
    // Station 1015 was seeded without a QR value, so finding QR-1015 in the cloud afterwards
    // proves that this push changed the row.
    ASSERT_TRUE(awaitTask(service->pushClientContractStation(ClientContractStation{.id = 1015,
                                                                                   .companyCode = kCompany,
                                                                                   .clientId = 1002,
                                                                                   .stationCode = "P1",
                                                                                   .label = "Ingresso",
                                                                                   .qrCodeValue = "QR-1015",
                                                                                   .createdAt = at(14, 9)})));
    // Campaigns, a shift with an expense, a holiday proposal of the recheck.
    ASSERT_TRUE(awaitTask(service->pushLarvicideCampaign(
        LarvicideCampaign{.id = 1020,
                          .companyCode = kCompany,
                          .clientId = 1002,
                          .clientName = "Cliente ACME",
                          .name = "Tombini",
                          .assignedTechnician = "Tecnico ACME",
                          .approvalStatus = ReportApprovalStatus::pendingApproval,
                          .createdAt = at(14, 9),
                          .completedAt = at(14, 12)})));
    ASSERT_TRUE(awaitTask(service->pushLarvicidePoint(LarvicidePoint{.id = 1034,
                                                                     .campaignId = 1020,
                                                                     .latitude = 45.5,
                                                                     .longitude = 9.5,
                                                                     .treated = true,
                                                                     .recordedAt = at(14, 11)},
                                                      kCompany)));
    ASSERT_TRUE(awaitTask(service->pushAdulticideCampaign(
        AdulticideCampaign{.id = 1021,
                           .companyCode = kCompany,
                           .clientId = 1002,
                           .clientName = "Cliente ACME",
                           .name = "Zanzare",
                           .assignedTechnician = "Tecnico ACME",
                           .lengthMeters = 120.0,
                           .trackingStatus = CampaignTrackingStatus::completed,
                           .approvalStatus = ReportApprovalStatus::pendingApproval,
                           .createdAt = at(14, 9),
                           .startedAt = at(14, 10),
                           .completedAt = at(14, 11)})));
    // The shift belongs to technician 1001, the one signed in, while the seeded attendance 1040 is
    // that of technician 1004. It has to be pushed before the expense, which names 1032 as its
    // attendance.
    const TechnicianAttendance shift{.id = 1032,
                                     .companyCode = kCompany,
                                     .technicianId = 1001,
                                     .technicianName = "Tecnico ACME",
                                     .clockInAt = at(14, 8),
                                     .clockInRounded = at(14, 8),
                                     .createdAt = at(14, 8)};
    ASSERT_TRUE(awaitTask(service->pushTechnicianAttendance(shift)));
    ASSERT_TRUE(awaitTask(service->pushTechnicianExpense(TechnicianExpense{.id = 1033,
                                                                           .companyCode = kCompany,
                                                                           .attendanceId = 1032,
                                                                           .technicianId = 1001,
                                                                           .amount = 7.5,
                                                                           .createdAt = at(14, 9)})));
    // Midnight on 25 March, stored as a proposal and not as a confirmed holiday. The status is
    // read back below to show that it reaches the cloud as proposed.
    ASSERT_TRUE(awaitTask(service->pushCompanyHoliday(CompanyHoliday{.id = 1035,
                                                                     .companyCode = kCompany,
                                                                     .date = at(25, 0),
                                                                     .name = "Festa",
                                                                     .status = HolidayStatus::proposed,
                                                                     .source = HolidaySource::openHolidays,
                                                                     .countryCode = "IT",
                                                                     .fetchedAt = at(14, 9),
                                                                     .updatedAt = at(14, 9)})));
    // Undoing the activity, and the shift taken back with its expense.
    awaitTask(service->deleteAndSync(database, kCompany, 1031, "warehouse_movements"));
    // The expense goes before the attendance it refers to. In the opposite order the shift would
    // be removed while a row still pointed at it.
    awaitTask(service->deleteAndSync(database, kCompany, 1033, "technician_expenses"));
    awaitTask(service->deleteAndSync(database, kCompany, 1032, "technician_attendances"));
    expectNothingQueued();

    // A push that returns true only says that the write was accepted, so the columns are read back
    // too. For rows 1031 and 1032 the expectation is reversed: an empty object means that the
    // deletion reached the cloud.
    EXPECT_EQ(cloudRow("interventions", 1010).value("technician_notes").toString(), "fatto");
    EXPECT_TRUE(cloudRow("intervention_activities", 1012).value("completed").toBool());
    EXPECT_EQ(cloudRow("intervention_custom_activities", 1030).value("name").toString(), "Extra");
    EXPECT_TRUE(cloudRow("intervention_stations", 1013).value("verified").toBool());
    EXPECT_EQ(cloudRow("warehouse_stock_items", 1016).value("quantity_on_hand").toDouble(), 9.0);
    EXPECT_TRUE(cloudRow("warehouse_movements", 1031).isEmpty());
    EXPECT_EQ(cloudRow("client_contract_stations", 1015).value("qr_code_value").toString(), "QR-1015");
    EXPECT_EQ(cloudRow("larvicide_points", 1034).value("campaign_id").toInteger(), 1020);
    EXPECT_EQ(cloudRow("adulticide_campaigns", 1021).value("tracking_status").toString(), "completed");
    EXPECT_TRUE(cloudRow("technician_attendances", 1032).isEmpty());
    EXPECT_EQ(cloudRow("company_holidays", 1035).value("status").toString(), "proposed");

    // Its own password, as the settings change it: the row with every other
    // field as pulled, then a new backend sign-in.
    Technician own{.id = 1001,
                   .companyCode = kCompany,
                   .fullName = "Tecnico ACME",
                   .technicianCode = "T1",
                   .loginEmail = QString::fromStdString(devbackend_testing::technicianEmail("ACME")),
                   .loginPassword = QString::fromStdString(devbackend_testing::passwordHash("new-tech-pass")),
                   .isActive = true,
                   .createdAt = at(14, 8)};
    // The order matters: the row with the new hash must be in the cloud before the session is
    // renewed, because the new sign-in is made with the new password. The row carries only the
    // hash, while the plain password goes to the refresh alone.
    ASSERT_TRUE(awaitTask(service->pushTechnician(own)));
    EXPECT_TRUE(awaitTask(service->refreshSessionAfterPasswordChange("new-tech-pass")));
    // The stored text is compared with the very hash that was sent, and not with one computed
    // again. The dereference is valid because loginPassword was set when the row was built.
    EXPECT_EQ(cloudRow("technicians", 1001).value("login_password").toString(), *own.loginPassword);
    EXPECT_EQ(awaitTask(service->ensureCloudSession()), CloudSessionState::active);
    expectNothingQueued();
}

// Reads are compared first, while the client still has no tickets of its own, then come the
// client's writes. The last two pulls repeat the read after those writes and after the password
// change, so they also exercise the renewed session.
TEST_F(RoleSyncTest, AClientPullsOnlyItsPartAndItsOwnWritesLand)
{
    signInClient();
    const RowIds pulled = pullAll();
    // Its client's rows, and the company rows of its portal.
    const RowIds &expected = kClientRows;
    // There is no entry for tickets although ticket 1018 exists, because it belongs to client
    // 1003. Technicians, attendances, warehouse and the other office tables are absent in the same
    // way, and the equality fails if a single id of theirs comes through.
    EXPECT_EQ(pulled, expected);
    const QJsonObject license = pulledLicense();
    EXPECT_EQ(license.value("company_name").toString(), "Company ACME");
    EXPECT_FALSE(license.contains("admin_password")) << "the office's password reached a client";
    // The procedure is a second way to the licence and hides the password differently. The table
    // read leaves the column out, while here the key must be present with a null value: a missing
    // key would give an undefined value, for which isNull() is false.
    const QJsonArray byProcedure =
        awaitTask(client->rpc(QStringLiteral("current_company_license"))).toArray();
    // Fatal on purpose, since the next line takes the first element and needs the array to have
    // one.
    ASSERT_EQ(byProcedure.size(), 1);
    EXPECT_TRUE(byProcedure.first().toObject().value("admin_password").isNull());
    EXPECT_TRUE(pull("clients").first().toObject().value("login_password").isString()) << "its own password";

    // A ticket opened, a message, the ticket closed; a document opened.
    Ticket ticket{.id = 1050,
                  .companyCode = kCompany,
                  .clientId = 1002,
                  .title = "Topi",
                  .description = "In cantina",
                  .createdAt = at(14, 9)};
    ASSERT_TRUE(awaitTask(service->pushTicket(ticket)));
    // The message refers to ticket 1050, so the ticket is pushed before it.
    ASSERT_TRUE(awaitTask(service->pushTicketMessage(TicketMessage{.id = 1051,
                                                                   .ticketId = 1050,
                                                                   .sender = TicketMessageSender::client,
                                                                   .message = "Aiuto",
                                                                   .sentAt = at(14, 9)},
                                                     kCompany)));
    // The same object with the same id is pushed again, so the cloud updates ticket 1050 instead
    // of gaining a second one. The pull at the end confirms it by expecting a single ticket.
    ticket.status = TicketStatus::closed;
    ASSERT_TRUE(awaitTask(service->pushTicket(ticket)));
    ASSERT_TRUE(awaitTask(
        service->pushClientDocument(ClientDocument{.id = 1019,
                                                   .companyCode = kCompany,
                                                   .clientId = 1002,
                                                   .title = "Planimetria",
                                                   .fileName = "plan.pdf",
                                                   .remoteStoragePath = "ACME/client-documents/1002/plan.pdf",
                                                   .fileType = "pdf",
                                                   .isReadByClient = true,
                                                   .uploadedAt = at(14, 9)})));

    // Its password, from a copy of its row older than the cloud's (the
    // office renamed the client meanwhile): the push lands, the office's
    // name stays.
    ASSERT_EQ(
        operatorApi().patch("/rest/v1/clients?id=eq.1002", QJsonObject{{"name", "Cliente ACME Srl"}}).status,
        204);
    // The device still believes the name is Cliente ACME, while the cloud now says Cliente ACME
    // Srl. After the push the language must be de and the hash the new one, but the name must
    // still end in Srl: the stale value in this copy may neither overwrite the office's nor cause
    // the whole row to be refused.
    Client own{.id = 1002,
               .companyCode = kCompany,
               .name = "Cliente ACME",
               .noticeHours = 24,
               .loginEmail = QString::fromStdString(devbackend_testing::clientEmail("ACME")),
               .loginPassword = QString::fromStdString(devbackend_testing::passwordHash("new-client-pass")),
               .language = "de",
               .createdAt = at(14, 8)};
    ASSERT_TRUE(awaitTask(service->pushClient(own)));
    EXPECT_TRUE(awaitTask(service->refreshSessionAfterPasswordChange("new-client-pass")));
    expectNothingQueued();

    EXPECT_EQ(cloudRow("tickets", 1050).value("status").toString(), "closed");
    EXPECT_EQ(cloudRow("ticket_messages", 1051).value("sender").toString(), "client");
    EXPECT_TRUE(cloudRow("client_documents", 1019).value("is_read_by_client").toBool());
    const QJsonObject stored = cloudRow("clients", 1002);
    EXPECT_EQ(stored.value("login_password").toString(), *own.loginPassword);
    EXPECT_EQ(stored.value("language").toString(), "de");
    EXPECT_EQ(stored.value("name").toString(), "Cliente ACME Srl");
    EXPECT_EQ(awaitTask(service->ensureCloudSession()), CloudSessionState::active);
    // One ticket and one message: 1050 and 1051, written above. Ticket 1018 and its message 1043
    // still exist in the cloud but stay out of this client's reach.
    EXPECT_EQ(pull("tickets").size(), 1);
    EXPECT_EQ(pull("ticket_messages").size(), 1);
}

// The counterpart of the two tests above: what is withheld from a technician or a client must
// still reach the office, passwords included. The operator part comes last because it replaces the
// office's session on the same service.
TEST_F(RoleSyncTest, TheOfficeAndTheOperatorKeepFullAccess)
{
    signInOffice();
    const RowIds pulled = pullAll();
    // at() throws when a table brought no rows, so a missing table ends the test instead of being
    // compared as an empty set.
    EXPECT_EQ(pulled.at("clients"), (std::set<qint64>{1002, 1003}));
    EXPECT_EQ(pulled.at("technician_expenses"), (std::set<qint64>{1041}));
    // Rows arrive by descending id, 1004 and then 1001, so the last one is the technician who has
    // a password. Taking the first would test 1004, seeded without one.
    EXPECT_TRUE(pull("technicians").last().toObject().value("login_password").isString())
        << "technician 1001";
    EXPECT_TRUE(pulledLicense().value("admin_password").isString());
    // Master data with passwords, a company setting, a deletion.
    ASSERT_TRUE(awaitTask(service->pushTechnician(
        Technician{.id = 1004,
                   .companyCode = kCompany,
                   .fullName = "Altro Tecnico",
                   .technicianCode = "T2",
                   .loginEmail = "altro@acme.example",
                   .loginPassword = QString::fromStdString(devbackend_testing::passwordHash("x")),
                   .isActive = true,
                   .createdAt = at(14, 8)})));
    ASSERT_TRUE(awaitTask(service->pushCompanyPayrollSetting(CompanyPayrollSetting{
        .id = 1029, .companyCode = kCompany, .nightPercent = 25.0, .updatedAt = at(14, 8)})));
    // Only the intervention is named in the deletion, yet activity 1112 must be gone afterwards,
    // as the check below expects. Intervention 1011 is used because the other checks of this test
    // no longer need it.
    awaitTask(service->deleteAndSync(database, kCompany, 1011, "interventions"));
    expectNothingQueued();
    EXPECT_TRUE(cloudRow("intervention_activities", 1112).isEmpty()) << "its children went with it";

    // The office's session is ended before the operator's begins, so the reads and the push that
    // follow run with the operator's rights and not with the office's.
    awaitTask(service->signOutCloud());
    signInOperator();
    // Deliberately without a company filter: the count of 2 stands for ACME and OTHER, and it
    // shows that the operator isn't confined to one company.
    TableQuery everyCompany = client->from(QStringLiteral("company_licenses"));
    EXPECT_EQ(awaitTask(everyCompany.get()).size(), 2);
    ASSERT_TRUE(
        awaitTask(service->pushAppRelease(AppRelease{.id = 1,
                                                     .platform = AppReleasePlatform::windows,
                                                     .versionLabel = "1.1.4",
                                                     .fileName = "setup.exe",
                                                     .remoteStoragePath = "PLATFORM/app-releases/setup.exe",
                                                     .uploadedAt = at(14, 8)})));
    expectNothingQueued();
}

// Runs the real sync into a real database for each role and then looks at what the device holds.
// Unlike the pull tests above, it goes through the program's own merging of cloud rows with local
// ones, so it can also check what happens to a password hash already on the device.
TEST_F(RoleSyncTest, EachRolesFullSyncBringsItsPartAndNoTableIsRefused)
{
    const struct {
        // Names the case in failure messages and also the database file, so two cases with the
        // same role name would open the same file.
        const char *role;
        std::string email;
        QString password;
        // A reference to one of the maps at the top, which live as long as the program. The same
        // map later decides both which rows the device must hold and whether the role receives
        // technicians.
        const RowIds &rows;
        bool receivesOfficePassword;
        // Whether technician 1001's hash arrives, and whether the hash the
        // device held of technician 1004 (who has none in the cloud) is
        // overwritten by the cloud's answer or, left out of it, kept (for
        // the roles that receive the technicians).
        bool receivesOwnTechnicianHash;
        // False for the office, whose answer contains the empty password of 1004 and so clears the
        // local hash; true for the technician, whose answer leaves the column out. The client's
        // value isn't used, since the check is skipped for a role that receives no technicians.
        bool keepsOtherTechniciansLocalHash;
    } cases[] = {
        {"office", devbackend_testing::officeEmail("ACME"), "office-pass-ACME", kCompanyRows, true, true,
         false},
        {"technician", devbackend_testing::technicianEmail("ACME"), "technician-pass-ACME", kTechnicianRows,
         false, true, true},
        {"client", devbackend_testing::clientEmail("ACME"), "client-pass-ACME", kClientRows, false, false,
         false},
    };
    // Serves as a recognisable text only: it is stored, and later compared for equality, but no
    // password is ever checked against it.
    const QString localHash = QStringLiteral("pbkdf2$100000$a2VwdA==$a2VwdA==");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        // A device of its own: a fresh database, client and sync service.
        const auto device = std::make_shared<AppDatabase>(dir.filePath(QString(c.role) + ".sqlite"));
        // Each role gets its own backend client, but all of them are given the same store. The
        // sign-out at the end of the loop therefore belongs to the set-up of the next role as
        // well.
        const auto backend =
            std::make_shared<BackendClient>(QUrl(QString::fromStdString(api().env().url)),
                                            QString::fromStdString(api().env().publishableKey), store);
        // A request that gets no answer ends after five seconds instead of holding up the test.
        backend->setRequestTimeout(std::chrono::seconds(5));
        const auto sync = CloudSyncService::create(backend, device);
        ASSERT_EQ(awaitTask(signInService(sync, kCompany, QString::fromStdString(c.email), c.password)),
                  CloudSessionState::active);
        // A hash of technician 1004 from an earlier session on this device
        // (of a role that receives the technicians).
        const bool pullsTechnicians = c.rows.count("technicians") != 0;
        // For the client this insert must not happen. No sync would be expected to bring
        // technician 1004, so the local row would be counted as held and fail the comparison with
        // an empty set further down.
        if (pullsTechnicians) {
            awaitTask(device->insert(TechniciansCompanion::insert(
                QStringLiteral("Altro Tecnico"), QStringLiteral("T2"),
                {.id = 1004, .companyCode = kCompany, .loginPassword = std::optional(localHash)})));
        }

        // The first round fills the device, the second runs over rows that are already there. The
        // contents are checked after both, so a repeated sync must neither lose a row nor undo the
        // treatment of the local hash.
        for (int round = 0; round < 2; ++round) {
            // Created anew in each round and before the sync starts, so the lines examined are
            // those of this round alone.
            MessageCapture capture;
            awaitTask(sync->fullInitialSync(device, kCompany));
            const QStringList lines = capture.lines();
            // Holidays are the last entry of the pulled tables, so this line shows that the sync
            // got that far. Without it a sync that logged nothing would pass the search for
            // failure marks below.
            EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("✓ PULL \"company_holidays\" completato.")));
            for (const QString &line : lines) {
                EXPECT_FALSE(line.contains(QStringLiteral("✗"))) << line.toStdString();
            }
        }
        // What the device holds of the company's rows (it may hold its own
        // seed rows beside them).
        for (const auto &[table, companyIds] : kCompanyRows) {
            // The loop goes through the company's tables and not the role's, so tables the role
            // must not receive are checked as well. For the client, tickets has the company id
            // 1018 but must end with nothing held.
            std::set<qint64> held;
            for (const SqlRow &row :
                 awaitTask(device->customSelect(QString::fromStdString("SELECT id FROM " + table)))) {
                const qint64 id = std::get<qint64>(row.value(QStringLiteral("id")));
                // Only ids known from the seeding are counted, which leaves the device's own rows
                // out of the comparison. For the client, the clients table is searched for 1002
                // and 1003, and only 1002 may be found.
                if (companyIds.count(id) != 0) {
                    held.insert(id);
                }
            }
            // A table missing from the role's map means that nothing is expected, so the
            // comparison falls back to an empty set.
            const auto expected = c.rows.find(table);
            EXPECT_EQ(held, expected == c.rows.end() ? std::set<qint64>() : expected->second) << table;
        }
        const QList<SqlRow> license = awaitTask(device->customSelect(
            QStringLiteral("SELECT admin_password FROM company_licenses WHERE company_code = 'ACME'")));
        // The licence row itself must arrive for every role, the client included; only the
        // password column differs. The check is fatal because the next one reads the first row.
        ASSERT_EQ(license.size(), 1);
        EXPECT_EQ(!isSqlNull(license.first().value(QStringLiteral("admin_password"))),
                  c.receivesOfficePassword);
        const auto technicians = device->technicians();
        // A device of the client holds no technician 1001, so the lookup has to accept a missing
        // row.
        const auto own =
            awaitTask(device->select(technicians).where(technicians.id.equals(1001)).getSingleOrNull());
        // A missing row, a missing hash and a hash that doesn't match all come out as false, which
        // is what the client's case expects. The hash is verified against the plain password, so a
        // value that merely looks like a hash isn't enough.
        EXPECT_EQ(own && own->loginPassword &&
                      PasswordHash::verify(QStringLiteral("technician-pass-ACME"), *own->loginPassword),
                  c.receivesOwnTechnicianHash);
        if (pullsTechnicians) {
            // Exactly one row is required: the one inserted before the sync, which the pull must
            // have merged by id instead of adding another.
            const auto other =
                awaitTask(device->select(technicians).where(technicians.id.equals(1004)).getSingle());
            // An empty password compares unequal to the local hash and gives false, as expected
            // for the office. For the technician the two texts must still be identical after both
            // rounds.
            EXPECT_EQ(other.loginPassword == std::optional(localHash), c.keepsOtherTechniciansLocalHash);
        }
        // Ends this role's session before the next one signs in, while its database is still open.
        awaitTask(sync->signOutCloud());
        device->close();
    }
}

} // namespace
