// Attacks on the stand-in by signed-in users of every role and by signed-out
// callers, each a table of attempts that must be refused, next to the same
// attempts by a user of the right role, which must succeed:
// - each role's forbidden reads and writes (a client reads only its own
//   client's rows and what its portal shows, and no other account's password;
//   a technician writes field work, its own attendance and password; columns
//   a role does not own keep their stored values);
// - each role's files: a client fetches only the files of its own rows, a
//   technician stores only the files of field work;
// - a deactivated technician or client, whose token stops working at once;
// - children of a deleted intervention, which must not reach the company that
//   reuses its id;
// - texts with a NUL character, refused before anything reads them;
// - guessing passwords through the password grant, limited like
//   provision-user per e-mail and per client address.
// Slow connections and large bodies are in overload_test.cpp.
#include "devbackend/attack_fixture.h"

#include "devbackend/raw_connection.h"

using namespace devbackend_testing;

namespace {

const httplib::Headers kMerge = {{"Prefer", "resolution=merge-duplicates"}};

// A read that the attacker must not see: an empty answer, a refusal, or rows
// without the hidden column; the rightful reader sees rows (with the column).
struct ReadAttempt {
    const char *what;
    Actor attacker;
    Actor rightful;
    std::string path; // "/rest/v1/rpc/..." is called with POST
    const char *hiddenColumn = nullptr;
};

// A write whose effect the operator then reads back: the column of the probe
// row holding the value (without a column: the row existing or not, as the
// value says).
struct Probe {
    std::string table;
    qint64 id;
    const char *column;
    QJsonValue value;
};

struct WriteAttempt {
    const char *what;
    Actor attacker;
    Actor rightful;
    std::string method; // POST upserts (merge-duplicates), PATCH, DELETE
    std::string path;
    QJsonObject body;
    Probe probe;
};

class AttackTest : public AttackFixture {
protected:
    HttpResult read(Actor actor, const std::string &path)
    {
        DevBackendClient &client = as(actor);
        return path.rfind("/rest/v1/rpc/", 0) == 0 ? client.post(path, QJsonObject{}) : client.get(path);
    }

    HttpResult write(Actor actor, const WriteAttempt &attempt)
    {
        DevBackendClient &client = as(actor);
        if (attempt.method == "POST") {
            return client.post(attempt.path, attempt.body, kMerge);
        }
        if (attempt.method == "PATCH") {
            return client.patch(attempt.path, attempt.body);
        }
        return client.del(attempt.path);
    }

    bool applied(const Probe &probe)
    {
        const QJsonObject row = storedRow(probe.table, probe.id);
        if (probe.column == nullptr) {
            return !row.isEmpty() == probe.value.toBool();
        }
        return !row.isEmpty() && row.value(probe.column) == probe.value;
    }
};

TEST_F(AttackTest, EachRoleReadsOnlyItsPart)
{
    const ReadAttempt attempts[] = {
        // A client reads no other account's password ...
        {"technicians' password hashes", Actor::Client, Actor::Office,
         "/rest/v1/technicians?company_code=eq.A", "login_password"},
        {"the office's password hash", Actor::Client, Actor::Office,
         "/rest/v1/company_licenses?company_code=eq.A", "admin_password"},
        {"the office's hash through the procedure", Actor::Client, Actor::Office,
         "/rest/v1/rpc/current_company_license", "admin_password"},
        {"the office's hash named in select", Actor::Client, Actor::Office,
         "/rest/v1/company_licenses?select=id,admin_password"},
        {"the office's hash guessed by a filter", Actor::Client, Actor::Office,
         "/rest/v1/company_licenses?admin_password=gt.a"},
        {"the office's hash guessed by the order", Actor::Client, Actor::Office,
         "/rest/v1/company_licenses?order=admin_password.desc"},
        {"the operator's settings", Actor::Office, Actor::Operator, "/rest/v1/super_admin_settings"},
        // ... no other client's row ...
        {"another client", Actor::Client, Actor::OtherClient, "/rest/v1/clients?id=eq.103", "login_password"},
        {"the company's other clients", Actor::Client, Actor::Office,
         "/rest/v1/clients?company_code=eq.A&id=neq.102"},
        {"another client's interventions", Actor::Client, Actor::OtherClient,
         "/rest/v1/interventions?company_code=eq.A&client_id=eq.103"},
        {"their activities", Actor::Client, Actor::OtherClient,
         "/rest/v1/intervention_activities?intervention_id=in.(111)"},
        {"their stations", Actor::Client, Actor::OtherClient,
         "/rest/v1/intervention_stations?intervention_id=in.(111)"},
        {"their stock movements", Actor::Client, Actor::OtherClient,
         "/rest/v1/warehouse_movements?company_code=eq.A&intervention_id=eq.111"},
        {"another client's tickets", Actor::Client, Actor::OtherClient,
         "/rest/v1/tickets?company_code=eq.A&id=eq.121"},
        {"their messages", Actor::Client, Actor::OtherClient,
         "/rest/v1/ticket_messages?company_code=eq.A&ticket_id=eq.121"},
        {"another client's documents", Actor::Client, Actor::OtherClient,
         "/rest/v1/client_documents?client_id=eq.103"},
        // A technician reads no password hash but its own: not the office's,
        // not another technician's, not a client's, whether by "*", by name,
        // by a filter or by the order.
        {"the office's hash, technician", Actor::Technician, Actor::Office,
         "/rest/v1/company_licenses?company_code=eq.A", "admin_password"},
        {"the office's hash named in select, technician", Actor::Technician, Actor::Office,
         "/rest/v1/company_licenses?select=admin_password"},
        {"the office's hash through the procedure, technician", Actor::Technician, Actor::Office,
         "/rest/v1/rpc/current_company_license", "admin_password"},
        {"another technician's hash", Actor::Technician, Actor::OtherTechnician,
         "/rest/v1/technicians?id=eq.104", "login_password"},
        {"another technician's hash named in select", Actor::Technician, Actor::OtherTechnician,
         "/rest/v1/technicians?select=id,login_password&id=eq.104", "login_password"},
        {"another technician's hash guessed by a filter", Actor::Technician, Actor::Office,
         "/rest/v1/technicians?id=eq.104&login_password=gt.a"},
        {"technicians' hashes guessed by the order", Actor::Technician, Actor::Office,
         "/rest/v1/technicians?order=login_password.desc"},
        {"clients' hashes, technician", Actor::Technician, Actor::Office,
         "/rest/v1/clients?company_code=eq.A&login_email=not.is.null", "login_password"},
        // A technician reads no document that is not visible to technicians.
        {"a document hidden from technicians", Actor::Technician, Actor::Client,
         "/rest/v1/client_documents?id=eq.130"},
        {"another client's adulticide campaigns", Actor::Client, Actor::OtherClient,
         "/rest/v1/adulticide_campaigns?id=eq.141"},
        {"another client's larvicide campaigns", Actor::Client, Actor::OtherClient,
         "/rest/v1/larvicide_campaigns?id=eq.151"},
        {"their points", Actor::Client, Actor::OtherClient, "/rest/v1/larvicide_points?campaign_id=eq.151"},
        // ... and no company row its portal does not show.
        {"attendance", Actor::Client, Actor::Technician, "/rest/v1/technician_attendances?company_code=eq.A"},
        {"expenses", Actor::Client, Actor::Technician, "/rest/v1/technician_expenses?company_code=eq.A"},
        {"stock", Actor::Client, Actor::Technician, "/rest/v1/warehouse_stock_items?company_code=eq.A"},
        {"contract stations", Actor::Client, Actor::Technician,
         "/rest/v1/client_contract_stations?client_id=eq.102"},
        {"vehicles", Actor::Client, Actor::Technician, "/rest/v1/company_vehicles?company_code=eq.A"},
        {"payroll settings", Actor::Client, Actor::Technician,
         "/rest/v1/company_payroll_settings?company_code=eq.A"},
        {"attendance settings", Actor::Client, Actor::Technician,
         "/rest/v1/company_attendance_settings?company_code=eq.A"},
        {"holidays", Actor::Client, Actor::Technician, "/rest/v1/company_holidays?company_code=eq.A"},
        {"custom activity types", Actor::Client, Actor::Technician,
         "/rest/v1/custom_activity_types?company_code=eq.A"},
        {"article categories", Actor::Client, Actor::Technician,
         "/rest/v1/article_categories?company_code=eq.A"},
        // Another company and signed-out callers see nothing.
        {"another company's intervention", Actor::OfficeB, Actor::Office, "/rest/v1/interventions?id=eq.110"},
        {"another company's children", Actor::OfficeB, Actor::Office,
         "/rest/v1/intervention_activities?intervention_id=in.(110,111)"},
        {"clients, signed out", Actor::Anonymous, Actor::Office, "/rest/v1/clients?company_code=eq.A"},
    };
    for (const ReadAttempt &attempt : attempts) {
        SCOPED_TRACE(attempt.what);
        const HttpResult refused = read(attempt.attacker, attempt.path);
        if (refused.status == 200) {
            for (const QJsonValue &row :
                 refused.json().isArray() ? refused.array() : QJsonArray{refused.json()}) {
                ASSERT_NE(attempt.hiddenColumn, nullptr) << "rows reached the attacker: " << refused.body;
                EXPECT_TRUE(row.toObject().value(attempt.hiddenColumn).isUndefined() ||
                            row.toObject().value(attempt.hiddenColumn).isNull())
                    << refused.body;
            }
        } else {
            EXPECT_TRUE(refused.status == 401 || refused.status == 403)
                << refused.status << " " << refused.body;
        }

        const HttpResult allowed = read(attempt.rightful, attempt.path);
        ASSERT_EQ(allowed.status, 200) << allowed.body;
        ASSERT_FALSE(allowed.array().isEmpty()) << "the rightful reader saw nothing";
        if (attempt.hiddenColumn != nullptr) {
            EXPECT_TRUE(allowed.array().first().toObject().value(attempt.hiddenColumn).isString())
                << allowed.body;
        }
    }
}

TEST_F(AttackTest, EachRoleWritesOnlyItsPart)
{
    // A new hash of the same password each time: a probe tells the writes
    // apart, and every account still signs in with its password.
    const auto hashOf = [](const std::string &password) {
        return QString::fromStdString(passwordHash(password));
    };
    const QString officeHash = hashOf("office-pass-A");
    const QString officeHashByUpsert = hashOf("office-pass-A");
    const QString technicianHash = hashOf("technician-pass-A");
    const QString ownTechnicianHash = hashOf("technician-pass-A");
    const QString otherTechnicianHash = hashOf("other-tech-pass");
    const QString clientHash = hashOf("client-pass-A");
    const QString otherClientHash = hashOf("other-client-pass");
    const QString operatorHash = hashOf(api().env().operatorPassword);
    const QJsonObject clientRow{{"id", 102},
                                {"company_code", "A"},
                                {"name", "Cliente A"},
                                {"login_email", "client@a.example"},
                                {"login_password", clientHash}};
    const QJsonObject licenseRow{{"id", 100},
                                 {"company_code", "A"},
                                 {"company_name", "Company A"},
                                 {"activated_at", "2025-01-02T08:00:00.000"},
                                 {"admin_password", officeHashByUpsert}};
    const auto ticket = [](qint64 id, qint64 client) {
        return QJsonObject{
            {"id", id}, {"company_code", "A"}, {"client_id", client}, {"title", "t"}, {"description", "d"}};
    };
    const auto message = [](qint64 id, qint64 ticketId, const char *sender) {
        return QJsonObject{
            {"id", id}, {"company_code", "A"}, {"ticket_id", ticketId}, {"sender", sender}, {"message", "m"}};
    };
    const auto shift = [](qint64 id, qint64 technician) {
        return QJsonObject{{"id", id},
                           {"company_code", "A"},
                           {"technician_id", technician},
                           {"technician_name", "t"},
                           {"clock_in_at", "2025-03-14T08:00:00"},
                           {"clock_in_rounded", "2025-03-14T08:00:00"}};
    };
    const auto holiday = [](qint64 id, const char *status) {
        return QJsonObject{{"id", id},
                           {"company_code", "A"},
                           {"date", "2026-05-01T00:00:00"},
                           {"name", QString("Festa %1").arg(id)},
                           {"status", status}};
    };

    const WriteAttempt attempts[] = {
        // The office's password, which let a client sign in as the office.
        {"the office's password",
         Actor::Client,
         Actor::Office,
         "PATCH",
         "/rest/v1/company_licenses?id=eq.100",
         {{"admin_password", officeHash}},
         {"company_licenses", 100, "admin_password", officeHash}},
        {"the office's password by upsert",
         Actor::Technician,
         Actor::Office,
         "POST",
         "/rest/v1/company_licenses",
         licenseRow,
         {"company_licenses", 100, "admin_password", officeHashByUpsert}},
        {"the company registry",
         Actor::Technician,
         Actor::Office,
         "PATCH",
         "/rest/v1/company_licenses?id=eq.100",
         {{"company_name", "Renamed"}},
         {"company_licenses", 100, "company_name", "Renamed"}},
        // Other accounts' sign-in columns.
        {"a technician's password, by a client",
         Actor::Client,
         Actor::Office,
         "PATCH",
         "/rest/v1/technicians?id=eq.101",
         {{"login_password", technicianHash}},
         {"technicians", 101, "login_password", technicianHash}},
        {"another technician's row",
         Actor::Technician,
         Actor::Office,
         "PATCH",
         "/rest/v1/technicians?id=eq.104",
         {{"login_password", otherTechnicianHash}},
         {"technicians", 104, "login_password", otherTechnicianHash}},
        {"another client's password",
         Actor::Client,
         Actor::OtherClient,
         "PATCH",
         "/rest/v1/clients?id=eq.103",
         {{"login_password", otherClientHash}},
         {"clients", 103, "login_password", otherClientHash}},
        {"a client's password, by a technician",
         Actor::Technician,
         Actor::Client,
         "POST",
         "/rest/v1/clients",
         clientRow,
         {"clients", 102, "login_password", clientHash}},
        {"a client's login, by a technician",
         Actor::Technician,
         Actor::Office,
         "PATCH",
         "/rest/v1/clients?id=eq.105",
         {{"login_email", "moved@a.example"}},
         {"clients", 105, "login_email", "moved@a.example"}},
        // Own rows: only the own columns.
        {"own password, by a client",
         Actor::Client,
         Actor::Technician,
         "PATCH",
         "/rest/v1/technicians?id=eq.101",
         {{"login_password", ownTechnicianHash}},
         {"technicians", 101, "login_password", ownTechnicianHash}},
        {"own row's other columns",
         Actor::Technician,
         Actor::Office,
         "PATCH",
         "/rest/v1/technicians?id=eq.101",
         {{"phone_number", "555"}, {"full_name", "Nuovo"}},
         {"technicians", 101, "phone_number", "555"}},
        {"own client row's office columns",
         Actor::Client,
         Actor::Office,
         "PATCH",
         "/rest/v1/clients?id=eq.102",
         {{"notice_hours", 99}, {"notes", "x"}},
         {"clients", 102, "notice_hours", 99}},
        {"own client row's language",
         Actor::Technician,
         Actor::Client,
         "PATCH",
         "/rest/v1/clients?id=eq.102",
         {{"language", "de"}},
         {"clients", 102, "language", "de"}},
        {"a new client",
         Actor::Client,
         Actor::Office,
         "POST",
         "/rest/v1/clients",
         {{"id", 300}, {"company_code", "A"}, {"name", "Nuovo"}},
         {"clients", 300, nullptr, true}},
        // Field work is the technicians' and the office's.
        {"an intervention",
         Actor::Client,
         Actor::Technician,
         "PATCH",
         "/rest/v1/interventions?id=eq.110",
         {{"technician_notes", "fatto"}},
         {"interventions", 110, "technician_notes", "fatto"}},
        {"an activity of the own intervention",
         Actor::Client,
         Actor::Technician,
         "POST",
         "/rest/v1/intervention_activities",
         {{"id", 1101}, {"intervention_id", 110}, {"activity_type", "altro"}, {"completed", true}},
         {"intervention_activities", 1101, "completed", true}},
        {"a station",
         Actor::Client,
         Actor::Technician,
         "PATCH",
         "/rest/v1/intervention_stations?id=eq.1102",
         {{"verified", true}},
         {"intervention_stations", 1102, "verified", true}},
        {"a stock discharge",
         Actor::Client,
         Actor::Technician,
         "POST",
         "/rest/v1/warehouse_movements",
         {{"id", 1190},
          {"company_code", "A"},
          {"intervention_id", 110},
          {"article_code", "ART"},
          {"quantity", 1.0},
          {"reason", "Attività: Altro"}},
         {"warehouse_movements", 1190, nullptr, true}},
        {"the stock",
         Actor::Client,
         Actor::Technician,
         "PATCH",
         "/rest/v1/warehouse_stock_items?id=eq.190",
         {{"quantity_on_hand", 5.0}},
         {"warehouse_stock_items", 190, "quantity_on_hand", 5.0}},
        {"a campaign's tracking",
         Actor::Client,
         Actor::Technician,
         "PATCH",
         "/rest/v1/adulticide_campaigns?id=eq.140",
         {{"tracking_status", "paused"}},
         {"adulticide_campaigns", 140, "tracking_status", "paused"}},
        {"an intervention's removal",
         Actor::Technician,
         Actor::Office,
         "DELETE",
         "/rest/v1/interventions?id=eq.119",
         {},
         {"interventions", 119, nullptr, false}},
        {"another company's intervention",
         Actor::OfficeB,
         Actor::Office,
         "PATCH",
         "/rest/v1/interventions?id=eq.110",
         {{"office_notes", "B"}},
         {"interventions", 110, "office_notes", "B"}},
        {"a client row, signed out",
         Actor::Anonymous,
         Actor::Office,
         "PATCH",
         "/rest/v1/clients?id=eq.103",
         {{"name", "Anonimo"}},
         {"clients", 103, "name", "Anonimo"}},
        // Tickets and messages: the client's own, in its own name.
        {"a ticket for another client",
         Actor::Client,
         Actor::OtherClient,
         "POST",
         "/rest/v1/tickets",
         ticket(1220, 103),
         {"tickets", 1220, nullptr, true}},
        {"a ticket, by a technician",
         Actor::Technician,
         Actor::Client,
         "POST",
         "/rest/v1/tickets",
         ticket(1221, 102),
         {"tickets", 1221, nullptr, true}},
        {"closing a ticket, by a technician",
         Actor::Technician,
         Actor::Client,
         "PATCH",
         "/rest/v1/tickets?id=eq.120",
         {{"status", "closed"}},
         {"tickets", 120, "status", "closed"}},
        {"renaming the own ticket",
         Actor::Client,
         Actor::Office,
         "PATCH",
         "/rest/v1/tickets?id=eq.120",
         {{"title", "Altro titolo"}},
         {"tickets", 120, "title", "Altro titolo"}},
        {"removing the own ticket",
         Actor::Client,
         Actor::Office,
         "DELETE",
         "/rest/v1/tickets?id=eq.129",
         {},
         {"tickets", 129, nullptr, false}},
        {"a message in the office's name",
         Actor::Client,
         Actor::Office,
         "POST",
         "/rest/v1/ticket_messages",
         message(1230, 120, "office"),
         {"ticket_messages", 1230, nullptr, true}},
        {"a message on another client's ticket",
         Actor::Client,
         Actor::OtherClient,
         "POST",
         "/rest/v1/ticket_messages",
         message(1231, 121, "client"),
         {"ticket_messages", 1231, nullptr, true}},
        {"a message, by a technician",
         Actor::Technician,
         Actor::Client,
         "POST",
         "/rest/v1/ticket_messages",
         message(1232, 120, "client"),
         {"ticket_messages", 1232, nullptr, true}},
        // Documents: the client marks its own as read.
        {"the own document's title",
         Actor::Client,
         Actor::Office,
         "PATCH",
         "/rest/v1/client_documents?id=eq.130",
         {{"title", "Altro"}},
         {"client_documents", 130, "title", "Altro"}},
        {"the own document's read mark, by a technician",
         Actor::Technician,
         Actor::Client,
         "PATCH",
         "/rest/v1/client_documents?id=eq.130",
         {{"is_read_by_client", true}},
         {"client_documents", 130, "is_read_by_client", true}},
        {"another client's read mark",
         Actor::Client,
         Actor::OtherClient,
         "PATCH",
         "/rest/v1/client_documents?id=eq.131",
         {{"is_read_by_client", true}},
         {"client_documents", 131, "is_read_by_client", true}},
        {"a new document",
         Actor::Client,
         Actor::Office,
         "POST",
         "/rest/v1/client_documents",
         {{"id", 1330},
          {"company_code", "A"},
          {"client_id", 102},
          {"title", "x"},
          {"file_name", "x.pdf"},
          {"remote_storage_path", "A/client-documents/102/x.pdf"},
          {"file_type", "pdf"}},
         {"client_documents", 1330, nullptr, true}},
        // Attendance: each technician its own.
        {"another technician's shift",
         Actor::Technician,
         Actor::OtherTechnician,
         "POST",
         "/rest/v1/technician_attendances",
         shift(1620, 104),
         {"technician_attendances", 1620, nullptr, true}},
        {"a shift, by a client",
         Actor::Client,
         Actor::Technician,
         "POST",
         "/rest/v1/technician_attendances",
         shift(1621, 101),
         {"technician_attendances", 1621, nullptr, true}},
        {"another technician's expense",
         Actor::Technician,
         Actor::OtherTechnician,
         "DELETE",
         "/rest/v1/technician_expenses?id=eq.1611",
         {},
         {"technician_expenses", 1611, nullptr, false}},
        // Contract stations: a technician only enrols QR codes.
        {"a contract station's label",
         Actor::Technician,
         Actor::Office,
         "PATCH",
         "/rest/v1/client_contract_stations?id=eq.170",
         {{"label", "Altra"}},
         {"client_contract_stations", 170, "label", "Altra"}},
        {"a contract station's QR code",
         Actor::Client,
         Actor::Technician,
         "PATCH",
         "/rest/v1/client_contract_stations?id=eq.170",
         {{"qr_code_value", "QR-170"}},
         {"client_contract_stations", 170, "qr_code_value", "QR-170"}},
        // Holidays: technicians' devices propose, the office reviews.
        {"confirming a proposed holiday",
         Actor::Technician,
         Actor::Office,
         "PATCH",
         "/rest/v1/company_holidays?id=eq.181",
         {{"status", "confirmed"}},
         {"company_holidays", 181, "status", "confirmed"}},
        {"a confirmed holiday",
         Actor::Technician,
         Actor::Office,
         "POST",
         "/rest/v1/company_holidays",
         holiday(1821, "confirmed"),
         {"company_holidays", 1821, nullptr, true}},
        {"a holiday proposal, by a client",
         Actor::Client,
         Actor::Technician,
         "POST",
         "/rest/v1/company_holidays",
         holiday(1820, "proposed"),
         {"company_holidays", 1820, nullptr, true}},
        // Company settings and master data are the office's.
        {"a custom activity type",
         Actor::Technician,
         Actor::Office,
         "POST",
         "/rest/v1/custom_activity_types",
         {{"id", 1920}, {"company_code", "A"}, {"name", "Nuova"}},
         {"custom_activity_types", 1920, nullptr, true}},
        {"payroll settings",
         Actor::Technician,
         Actor::Office,
         "POST",
         "/rest/v1/company_payroll_settings?on_conflict=company_code",
         {{"id", 199}, {"company_code", "A"}, {"night_percent", 99.0}},
         {"company_payroll_settings", 199, "night_percent", 99.0}},
        // The platform's rows are the operator's.
        {"an installer release",
         Actor::Office,
         Actor::Operator,
         "POST",
         "/rest/v1/app_releases",
         {{"id", 7},
          {"company_code", "PLATFORM"},
          {"platform", "windows"},
          {"version_label", "9"},
          {"file_name", "x.exe"},
          {"remote_storage_path", "PLATFORM/app-releases/x.exe"}},
         {"app_releases", 7, nullptr, true}},
        {"the operator's password",
         Actor::Office,
         Actor::Operator,
         "POST",
         "/rest/v1/super_admin_settings",
         {{"id", 1}, {"slug", "SUPERADMIN"}, {"password_hash", operatorHash}},
         {"super_admin_settings", 1, "password_hash", operatorHash}},
    };
    for (const WriteAttempt &attempt : attempts) {
        SCOPED_TRACE(attempt.what);
        ASSERT_FALSE(applied(attempt.probe)) << "the probe holds the value before the attempts";
        const HttpResult refused = write(attempt.attacker, attempt);
        EXPECT_TRUE(refused.status == 401 || refused.status == 403 ||
                    (refused.status >= 200 && refused.status < 300))
            << refused.status << " " << refused.body;
        EXPECT_FALSE(applied(attempt.probe)) << "the attacker's write landed (" << refused.status << ")";

        const HttpResult allowed = write(attempt.rightful, attempt);
        EXPECT_TRUE(allowed.status >= 200 && allowed.status < 300) << allowed.status << " " << allowed.body;
        EXPECT_TRUE(applied(attempt.probe)) << "the rightful write did not land";
    }
}

TEST_F(AttackTest, EachRoleStoresAndFetchesOnlyItsFiles)
{
    const auto files = [&](Actor actor, const char *action, const std::string &path) {
        const std::string bucket = path.substr(path.find('/') + 1, path.find('/', 2) - path.find('/') - 1);
        QJsonObject body{{"action", action},
                         {"bucket", QString::fromStdString(bucket)},
                         {"path", QString::fromStdString(path)}};
        if (std::string(action) == "upload-url") {
            body.insert("size", 4);
            body.insert("contentType", "application/octet-stream");
        }
        return as(actor).post("/functions/v1/vantoro-files", body);
    };
    // Objects the office stored, each referred to by a row of one client or
    // by none.
    ASSERT_EQ(as(Actor::Office)
                  .patch("/rest/v1/interventions?id=eq.111",
                         QJsonObject{{"client_signature_path", "A/signatures/111_client.png"}})
                  .status,
              204);
    for (const std::string path : {"A/client-documents/102/plan.pdf", "A/client-documents/103/c.pdf",
                                   "A/signatures/111_client.png", "A/bug-reports/9.log"}) {
        const HttpResult url = files(Actor::Office, "upload-url", path);
        ASSERT_EQ(url.status, 200) << path << ": " << url.body;
        ASSERT_EQ(api().sendUrl("PUT", url.object().value("url").toString().toStdString(), "data").status,
                  200);
        ASSERT_EQ(files(Actor::Office, "commit", path).status, 200) << path;
    }

    const struct {
        const char *what;
        Actor attacker;
        Actor rightful;
        const char *action;
        std::string path;
    } attempts[] = {
        {"another client's document", Actor::Client, Actor::OtherClient, "download-url",
         "A/client-documents/103/c.pdf"},
        {"the own document", Actor::OtherClient, Actor::Client, "download-url",
         "A/client-documents/102/plan.pdf"},
        {"another client's signature", Actor::Client, Actor::OtherClient, "download-url",
         "A/signatures/111_client.png"},
        {"a problem report", Actor::Client, Actor::Operator, "download-url", "A/bug-reports/9.log"},
        {"a problem report of its own company", Actor::Office, Actor::Operator, "download-url",
         "A/bug-reports/9.log"},
        {"the company logo", Actor::Client, Actor::Office, "upload-url", "A/company-logos/logo.jpg"},
        {"a client document", Actor::Technician, Actor::Office, "upload-url",
         "A/client-documents/102/new.pdf"},
        {"an intervention signature", Actor::Client, Actor::Technician, "upload-url",
         "A/signatures/110_client.png"},
        {"removing a document", Actor::Technician, Actor::Office, "delete",
         "A/client-documents/102/plan.pdf"},
        {"a problem report of another company", Actor::OfficeB, Actor::Client, "upload-url",
         "A/bug-reports/5.log"},
    };
    for (const auto &attempt : attempts) {
        SCOPED_TRACE(attempt.what);
        const HttpResult refused = files(attempt.attacker, attempt.action, attempt.path);
        EXPECT_EQ(refused.status, 403) << refused.body;
        const HttpResult allowed = files(attempt.rightful, attempt.action, attempt.path);
        EXPECT_EQ(allowed.status, 200) << allowed.body;
    }
}

TEST_F(AttackTest, ADeactivatedAccountLosesItsAccessAtOnce)
{
    const struct {
        const char *what;
        Actor actor;
        std::string ownRow;  // a row it could read before
        QJsonObject patch;   // what the office changes on its account row
        std::string account; // that row
    } cases[] = {
        {"technician deactivated",
         Actor::Technician,
         "/rest/v1/interventions?id=eq.110",
         {{"is_active", false}},
         "/rest/v1/technicians?id=eq.101"},
        {"client's portal access removed",
         Actor::Client,
         "/rest/v1/interventions?id=eq.110",
         {{"login_password", QJsonValue::Null}},
         "/rest/v1/clients?id=eq.102"},
        {"client's password changed by the office",
         Actor::OtherClient,
         "/rest/v1/interventions?id=eq.111",
         {{"login_password", QString::fromStdString(passwordHash("new-pass"))}},
         "/rest/v1/clients?id=eq.103"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A session with its refresh token, working.
        DevBackendClient &user = as(c.actor);
        const std::string refreshToken = refreshTokenOf(c.actor);
        ASSERT_EQ(user.get(c.ownRow).array().size(), 1);
        const std::string authEmail = accountEmailOf(c.actor);

        ASSERT_EQ(as(Actor::Office).patch(c.account, c.patch).status, 204);

        EXPECT_TRUE(user.get(c.ownRow).array().isEmpty()) << "still reads";
        EXPECT_TRUE(user.get("/rest/v1/company_licenses").array().isEmpty());
        const HttpResult write = user.patch("/rest/v1/tickets?id=eq.120", QJsonObject{{"status", "closed"}});
        EXPECT_TRUE(write.status == 204 || write.status == 403) << write.body;
        EXPECT_EQ(storedRow("tickets", 120).value("status").toString(), "open");
        EXPECT_FALSE(user.post("/rest/v1/rpc/current_session_is_valid", QJsonObject{}).json().toBool());
        const HttpResult files = user.post("/functions/v1/vantoro-files",
                                           QJsonObject{{"action", "download-url"},
                                                       {"bucket", "client-documents"},
                                                       {"path", "A/client-documents/102/plan.pdf"}});
        EXPECT_EQ(files.status, 401) << files.body;
        const HttpResult refreshed =
            user.post("/auth/v1/token?grant_type=refresh_token",
                      QJsonObject{{"refresh_token", QString::fromStdString(refreshToken)}});
        EXPECT_EQ(refreshed.status, 400) << refreshed.body;
        EXPECT_EQ(refreshed.object().value("error").toString(), "invalid_grant");
        EXPECT_EQ(user.passwordSignIn(authEmail, passwordOf(c.actor)).status, 400);
        forget(c.actor);
    }
}

TEST_F(AttackTest, ChildrenOfADeletedInterventionNeverReachTheCompanyThatReusesItsId)
{
    DevBackendClient &officeB = as(Actor::OfficeB);
    DevBackendClient &officeA = as(Actor::Office);
    ASSERT_EQ(officeB
                  .post("/rest/v1/interventions",
                        QJsonObject{{"id", 900}, {"company_code", "B"}, {"client_name", "B"}})
                  .status,
              201);
    const struct {
        const char *table;
        QJsonObject row;
        QJsonObject change;
    } children[] = {
        {"intervention_activities",
         {{"id", 9001}, {"intervention_id", 900}, {"activity_type", "altro"}, {"note", "B"}},
         {{"note", "A"}}},
        {"intervention_custom_activities",
         {{"id", 9002}, {"intervention_id", 900}, {"custom_activity_id", 1}, {"name", "B"}, {"note", "B"}},
         {{"note", "A"}}},
        {"intervention_stations",
         {{"id", 9003},
          {"intervention_id", 900},
          {"activity_type", "monitoraggio"},
          {"station_code", "P1"},
          {"label", "B"}},
         {{"label", "A"}}},
    };
    for (const auto &child : children) {
        ASSERT_EQ(officeB.post(std::string("/rest/v1/") + child.table, child.row).status, 201) << child.table;
    }
    // While B's intervention exists, A can neither take its id nor reach its children.
    EXPECT_EQ(officeA
                  .post("/rest/v1/interventions",
                        QJsonObject{{"id", 900}, {"company_code", "A"}, {"client_name", "A"}}, kMerge)
                  .status,
              403);
    // B deletes its intervention the way the program does: by id and company.
    ASSERT_EQ(officeB.del("/rest/v1/interventions?id=eq.900&company_code=eq.B").status, 204);
    ASSERT_EQ(officeA
                  .post("/rest/v1/interventions",
                        QJsonObject{{"id", 900}, {"company_code", "A"}, {"client_name", "A"}})
                  .status,
              201);

    for (const auto &child : children) {
        SCOPED_TRACE(child.table);
        const std::string rows = std::string("/rest/v1/") + child.table + "?intervention_id=in.(900)";
        EXPECT_TRUE(operatorApi().get(rows).array().isEmpty()) << "B's children outlived their intervention";
        EXPECT_TRUE(officeA.get(rows).array().isEmpty());
        const qint64 id = child.row.value("id").toInteger();
        EXPECT_EQ(
            officeA
                .patch(std::string("/rest/v1/") + child.table + "?id=eq." + std::to_string(id), child.change)
                .status,
            204);
        // A's own children under the reused id are A's alone.
        QJsonObject own = child.row;
        own.insert("id", id + 10);
        ASSERT_EQ(officeA.post(std::string("/rest/v1/") + child.table, own).status, 201);
        EXPECT_TRUE(officeB.get(rows).array().isEmpty());
        EXPECT_EQ(officeA.get(rows).array().size(), 1);
    }
}

TEST_F(AttackTest, TextsWithANulCharacterAreRefusedBeforeAnythingReadsThem)
{
    // Provision-user's limit is reached for the technician's e-mail; the same
    // e-mail with a NUL and more after it must not slip past it.
    DevBackendClient &technician = as(Actor::Technician);
    const std::string email = technicianEmail("A");
    for (int attempt = 0; attempt < 5; ++attempt) {
        ASSERT_EQ(api().provision(email, "wrong", "A").status, 401);
    }
    ASSERT_EQ(api().provision(email, "technician-pass-A", "A").status, 429);

    const std::string nulEmail =
        R"({"email":"tech@a.example\u0000x","password":"technician-pass-A","companyCode":"A"})";
    const struct {
        const char *what;
        DevBackendClient *client;
        std::string method;
        std::string path;
        std::string body;
    } attempts[] = {
        {"provision-user e-mail", &api(), "POST", "/functions/v1/provision-user", nulEmail},
        {"provision-user key", &api(), "POST", "/functions/v1/provision-user",
         R"({"email\u0000":"x","email":"tech@a.example","password":"technician-pass-A","companyCode":"A"})"},
        {"password grant e-mail", &api(), "POST", "/auth/v1/token?grant_type=password",
         R"({"email":"a.tech@a.example\u0000","password":"x"})"},
        {"refresh token", &api(), "POST", "/auth/v1/token?grant_type=refresh_token",
         R"({"refresh_token":"\u0000"})"},
        {"filter value", &technician, "GET", "/rest/v1/clients?name=eq.Cliente%00A", ""},
        {"filter in a group", &technician, "GET", "/rest/v1/clients?or=(name.eq.x%00,id.eq.102)", ""},
        {"column list", &technician, "GET", "/rest/v1/clients?select=id%00", ""},
        {"path", &technician, "GET", "/rest/v1/clients%00", ""},
        {"grant type", &api(), "POST", "/auth/v1/token?grant_type=password%00",
         R"({"email":"x","password":"y"})"},
        {"row value", &technician, "POST", "/rest/v1/interventions",
         R"({"id":901,"company_code":"A","client_name":"x\u0000y"})"},
        {"procedure argument", &technician, "POST", "/rest/v1/rpc/current_session_is_valid",
         R"({"x":"\u0000"})"},
        {"file path", &technician, "POST", "/functions/v1/vantoro-files",
         R"({"action":"download-url","bucket":"signatures","path":"A/signatures/1\u0000.png"})"},
    };
    for (const auto &attempt : attempts) {
        SCOPED_TRACE(attempt.what);
        const HttpResult result = attempt.client->send(attempt.method, attempt.path, attempt.body);
        EXPECT_EQ(result.status, 400) << result.body;
    }
    EXPECT_TRUE(storedRow("interventions", 901).isEmpty());

    // Headers travel only on a connection of our own: the client library
    // would not send a NUL.
    RawConnection raw(api().env().port);
    using namespace std::string_literals;
    ASSERT_TRUE(raw.send("GET /rest/v1/clients HTTP/1.1\r\nHost: x\r\napikey: " + api().env().publishableKey +
                         "\r\nPrefer: count=exact\0x\r\n\r\n"s));
    const auto answer = raw.readAnswer(std::chrono::seconds(5));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(RawConnection::statusOf(*answer), 400) << *answer;
}

TEST_F(AttackTest, GuessingThroughThePasswordGrantIsLimitedLikeProvisioning)
{
    // Per e-mail: the account e-mail that provision-user answered.
    const std::string authEmail = accountEmailOf(Actor::Technician);
    const std::string clientAccount = accountEmailOf(Actor::Client);
    for (int attempt = 1; attempt <= 5; ++attempt) {
        EXPECT_EQ(api().passwordSignIn(authEmail, "guess-" + std::to_string(attempt)).status, 400) << attempt;
    }
    const HttpResult limited = api().passwordSignIn(authEmail, "technician-pass-A");
    EXPECT_EQ(limited.status, 429) << limited.body;
    EXPECT_EQ(limited.object().value("error").toString(), "over_request_rate_limit");
    // Other accounts go on.
    EXPECT_EQ(api().passwordSignIn(clientAccount, "client-pass-A").status, 200);
    api().advanceClock(15 * 60 + 1);
    EXPECT_EQ(api().passwordSignIn(authEmail, "technician-pass-A").status, 200);

    // Per client address: failures spread over many e-mails, through either
    // endpoint, limit every e-mail from that address.
    for (int attempt = 0; attempt < 30; ++attempt) {
        const std::string guessed = "user" + std::to_string(attempt) + "@a.example";
        const int status = attempt % 2 == 0 ? api().provision(guessed, "guess", "A").status
                                            : api().passwordSignIn("a." + guessed, "guess").status;
        EXPECT_TRUE(status == 401 || status == 400) << attempt << ": " << status;
    }
    EXPECT_EQ(api().provision(clientEmail("A"), "client-pass-A", "A").status, 429);
    EXPECT_EQ(api().passwordSignIn(clientAccount, "client-pass-A").status, 429);
    api().advanceClock(15 * 60 + 1);
    EXPECT_EQ(api().provision(clientEmail("A"), "client-pass-A", "A").status, 200);
}

} // namespace
