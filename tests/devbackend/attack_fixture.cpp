// The company of the attack tests and its signed-in actors.
#include "devbackend/attack_fixture.h"

namespace devbackend_testing {

namespace {

// Fills a test backend with two companies and hands out a client for each actor. prepare() writes
// the rows and has to run first, because signing in relies on the accounts among them. as() is the
// way in for the tests: it returns the actor's client and calls signIn() when there is no valid
// session. Sessions are kept per actor, and refreshTokenOf() and accountEmailOf() go through as()
// before they read one. storedRow() looks at the stored data through the operator's client.
struct Credentials {
    std::string email;
    std::string password;
    std::string company;
};

// Holds the plain passwords, while the database rows hold their hashes. For the second technician
// and the second client, email and password must agree with the rows in prepare(), or their
// sign-in fails.
Credentials credentialsOf(Actor actor)
{
    switch (actor) {
    case Actor::Office:
        return {officeEmail("A"), "office-pass-A", "A"};
    case Actor::Technician:
        return {technicianEmail("A"), "technician-pass-A", "A"};
    case Actor::OtherTechnician:
        return {"other-tech@a.example", "other-tech-pass", "A"};
    case Actor::Client:
        return {clientEmail("A"), "client-pass-A", "A"};
    case Actor::OtherClient:
        return {"other-client@a.example", "other-client-pass", "A"};
    case Actor::OfficeB:
        return {officeEmail("B"), "office-pass-B", "B"};
    // These two have no account in a company, so they get empty credentials. as() answers for both
    // before signIn() could use them. Naming them instead of writing a default lets the compiler
    // warn when a new actor is left out.
    case Actor::Anonymous:
    case Actor::Operator:
        break;
    }
    return {};
}

// Works on its own copy of the row, so the table in prepare() stays as written. An existing
// company_code would be replaced.
QJsonObject withCompanyA(QJsonObject row)
{
    row.insert("company_code", "A");
    return row;
}

} // namespace

// Adds to company A a second technician (104) and a second client (103), each with data of their
// own, so a test can let one actor reach for the other's rows. Many records come in pairs: 110,
// 120 and 130 belong to client 102, and 111, 121 and 131 to client 103. The id of a dependent row
// is its parent's id times ten plus a digit: movement 1104 belongs to intervention 110, message
// 1211 to ticket 121.
void AttackFixture::prepare()
{
    // Comes first because rows below refer to technician 101 and client 102, which this function
    // does not add itself. The wrapper is needed since a failed ASSERT inside a called function
    // only leaves that function; this one would carry on with half the data.
    ASSERT_NO_FATAL_FAILURE(seedCompany("A", 100));
    ASSERT_NO_FATAL_FAILURE(seedCompany("B", 200));
    // Gives the stored form of a password, so that the rows hold what a sign-in is checked
    // against.
    const auto hashed = [](const char *password) { return QString::fromStdString(passwordHash(password)); };
    // Parents stand before the rows that point to them: clients before interventions, tickets
    // before their messages, campaigns before points, attendances before expenses. Keep that order
    // when adding tables, as the entries are written from top to bottom.
    const struct {
        const char *table;
        // Written without company_code, which the loop below adds. Client 105 has a login too, but
        // no actor in credentialsOf() uses it.
        QJsonArray rows; // of company A
    } seeds[] = {
        {"technicians",
         {QJsonObject{{"id", 104},
                      {"full_name", "Altro Tecnico"},
                      {"technician_code", "T2"},
                      {"login_email", "other-tech@a.example"},
                      {"login_password", hashed("other-tech-pass")}}}},
        {"clients",
         {QJsonObject{{"id", 103},
                      {"name", "Altro Cliente"},
                      {"login_email", "other-client@a.example"},
                      {"login_password", hashed("other-client-pass")}},
          QJsonObject{{"id", 105},
                      {"name", "Cliente senza portale"},
                      {"login_email", "portal@a.example"},
                      {"login_password", hashed("portal-pass")}}}},
        {"interventions",
         {QJsonObject{{"id", 110},
                      {"client_id", 102},
                      {"client_name", "Cliente A"},
                      {"assigned_technician", "Tecnico A"}},
          QJsonObject{{"id", 111},
                      {"client_id", 103},
                      {"client_name", "Altro Cliente"},
                      {"assigned_technician", "Altro Tecnico"}},
          QJsonObject{{"id", 119},
                      {"client_id", 102},
                      {"client_name", "Cliente A"},
                      {"assigned_technician", "Tecnico A"}}}},
        {"warehouse_stock_items",
         {QJsonObject{{"id", 190},
                      {"article_code", "ART"},
                      {"article_name", "Esca"},
                      {"unit", "pz"},
                      {"quantity_on_hand", 10.0}}}},
        {"warehouse_movements",
         {QJsonObject{{"id", 1104},
                      {"intervention_id", 110},
                      {"article_code", "ART"},
                      {"quantity", 1.0},
                      {"reason", "Attività: Altro"}},
          QJsonObject{{"id", 1114},
                      {"intervention_id", 111},
                      {"article_code", "ART"},
                      {"quantity", 1.0},
                      {"reason", "Attività: Altro"}}}},
        {"tickets",
         {QJsonObject{{"id", 120}, {"client_id", 102}, {"title", "Topi"}, {"description", "In cantina"}},
          QJsonObject{{"id", 121}, {"client_id", 103}, {"title", "Formiche"}, {"description", "In cucina"}},
          QJsonObject{{"id", 129}, {"client_id", 102}, {"title", "Vecchio"}, {"description", "-"}}}},
        {"ticket_messages",
         {QJsonObject{{"id", 1201}, {"ticket_id", 120}, {"sender", "office"}, {"message", "Arriviamo"}},
          QJsonObject{{"id", 1211}, {"ticket_id", 121}, {"sender", "office"}, {"message", "Arriviamo"}}}},
        {"client_documents",
         {QJsonObject{{"id", 130},
                      {"client_id", 102},
                      {"title", "Planimetria"},
                      {"file_name", "plan.pdf"},
                      {"remote_storage_path", "A/client-documents/102/plan.pdf"},
                      {"file_type", "pdf"}},
          QJsonObject{{"id", 131},
                      {"client_id", 103},
                      {"title", "Contratto"},
                      {"file_name", "c.pdf"},
                      {"remote_storage_path", "A/client-documents/103/c.pdf"},
                      {"file_type", "pdf"}}}},
        {"adulticide_campaigns",
         {QJsonObject{{"id", 140}, {"client_id", 102}, {"name", "Zanzare"}, {"approval_status", "approved"}},
          QJsonObject{
              {"id", 141}, {"client_id", 103}, {"name", "Zanzare"}, {"approval_status", "approved"}}}},
        {"larvicide_campaigns",
         {QJsonObject{{"id", 150}, {"client_id", 102}, {"name", "Tombini"}},
          QJsonObject{{"id", 151}, {"client_id", 103}, {"name", "Tombini"}}}},
        {"larvicide_points",
         {QJsonObject{
              {"id", 1501}, {"campaign_id", 150}, {"latitude", 45.0}, {"longitude", 9.0}, {"treated", true}},
          QJsonObject{{"id", 1511},
                      {"campaign_id", 151},
                      {"latitude", 45.0},
                      {"longitude", 9.0},
                      {"treated", true}}}},
        {"technician_attendances",
         {QJsonObject{{"id", 160},
                      {"technician_id", 101},
                      {"technician_name", "Tecnico A"},
                      {"clock_in_at", "2025-03-14T08:00:00"},
                      {"clock_in_rounded", "2025-03-14T08:00:00"}},
          QJsonObject{{"id", 161},
                      {"technician_id", 104},
                      {"technician_name", "Altro Tecnico"},
                      {"clock_in_at", "2025-03-14T08:00:00"},
                      {"clock_in_rounded", "2025-03-14T08:00:00"}}}},
        {"technician_expenses",
         {QJsonObject{{"id", 1601}, {"attendance_id", 160}, {"technician_id", 101}, {"amount", 12.5}},
          QJsonObject{{"id", 1611}, {"attendance_id", 161}, {"technician_id", 104}, {"amount", 8.0}}}},
        {"client_contract_stations",
         {QJsonObject{{"id", 170},
                      {"client_id", 102},
                      {"activity_type", "derattizzazione"},
                      {"station_code", "P1"},
                      {"label", "Ingresso"}}}},
        {"company_holidays",
         {QJsonObject{
              {"id", 180}, {"date", "2025-12-25T00:00:00"}, {"name", "Natale"}, {"status", "confirmed"}},
          QJsonObject{
              {"id", 181}, {"date", "2025-12-07T00:00:00"}, {"name", "Patrono"}, {"status", "proposed"}}}},
        {"article_catalog_items", {QJsonObject{{"id", 191}, {"code", "ART"}, {"name", "Esca"}}}},
        {"custom_activity_types", {QJsonObject{{"id", 192}, {"name", "Extra"}}}},
        {"article_categories", {QJsonObject{{"id", 198}, {"name", "Esche"}}}},
        {"company_vehicles", {QJsonObject{{"id", 195}, {"plate", "AB123CD"}}}},
        {"company_certifications", {QJsonObject{{"id", 196}, {"title", "ISO 9001"}}}},
        {"company_material_safety_sheets",
         {QJsonObject{{"id", 197},
                      {"title", "Esca"},
                      {"file_name", "esca.pdf"},
                      {"remote_storage_path", "A/material-safety-sheets/esca.pdf"},
                      {"file_type", "pdf"}}}},
        {"company_branding_settings", {QJsonObject{{"id", 193}, {"display_name", "Disinfestazioni A"}}}},
        {"company_attendance_settings", {QJsonObject{{"id", 194}, {"holiday_country_code", "IT"}}}},
        {"company_payroll_settings", {QJsonObject{{"id", 199}, {"night_percent", 10.0}}}},
    };
    for (const auto &s : seeds) {
        // A new array for each table, as the rows in seeds are const and the company has to be
        // added to a copy.
        QJsonArray rows;
        for (const QJsonValue &row : s.rows) {
            rows.append(withCompanyA(row.toObject()));
        }
        // Stops at the first table that fails and prints its name, since later tables may depend
        // on it.
        ASSERT_NO_FATAL_FAILURE(seed(s.table, rows)) << s.table;
    }
    // Rows without a company column.
    seed("intervention_activities",
         QJsonArray{QJsonObject{{"id", 1101}, {"intervention_id", 110}, {"activity_type", "altro"}},
                    QJsonObject{{"id", 1111}, {"intervention_id", 111}, {"activity_type", "altro"}}});
    // Both interventions get a station with the same code P1, which is also that of contract
    // station 170, so only intervention_id tells the two rows apart. They are seeded after the
    // table above because interventions 110 and 111 must exist.
    seed("intervention_stations", QJsonArray{QJsonObject{{"id", 1102},
                                                         {"intervention_id", 110},
                                                         {"activity_type", "derattizzazione"},
                                                         {"station_code", "P1"},
                                                         {"label", "Ingresso"}},
                                             QJsonObject{{"id", 1112},
                                                         {"intervention_id", 111},
                                                         {"activity_type", "derattizzazione"},
                                                         {"station_code", "P1"},
                                                         {"label", "Ingresso"}}});
    // Only intervention 110 has such a row; its custom_activity_id 192 is the type seeded in
    // custom_activity_types.
    seed("intervention_custom_activities",
         QJsonArray{QJsonObject{
             {"id", 1103}, {"intervention_id", 110}, {"custom_activity_id", 192}, {"name", "Extra"}}});
    // The operator's stored password, so that its settings have a row.
    seed("super_admin_settings",
         QJsonArray{QJsonObject{{"id", 1},
                                {"slug", "SUPERADMIN"},
                                {"password_hash", hashed(api().env().operatorPassword.c_str())}}});
}

// Works in two steps: provisioning takes the login email, password and company and returns the
// address of the account, then a password sign-in with that address gives the tokens. A failed
// ASSERT leaves only this function, so the caller continues with a session that is not fully
// filled.
void AttackFixture::signIn(Actor actor, Session &session)
{
    const Credentials credentials = credentialsOf(actor);
    // Replaces an earlier client together with its access token. It happens before the first
    // check, so as() has a client to return even if provisioning fails.
    session.client.emplace(api().env());
    const HttpResult provisioned =
        session.client->provision(credentials.email, credentials.password, credentials.company);
    ASSERT_EQ(provisioned.status, 200) << credentials.email << ": " << provisioned.body;
    // The sign-in below needs this address and not the login email, so the two must not be mixed
    // up.
    session.accountEmail = provisioned.object().value("authEmail").toString().toStdString();
    const HttpResult signedIn = session.client->passwordSignIn(session.accountEmail, credentials.password);
    ASSERT_EQ(signedIn.status, 200) << credentials.email << ": " << signedIn.body;
    session.client->setAccessToken(signedIn.object().value("access_token").toString().toStdString());
    // Overwritten at each sign-in, so a token read earlier may belong to a session that has ended.
    session.refreshToken = signedIn.object().value("refresh_token").toString().toStdString();
}

// Checks the kept session with a request to the backend on each call, so a test can change a
// password and simply call as() again. The reference points into the kept session: do not hold it
// across forget() for the same actor.
DevBackendClient &AttackFixture::as(Actor actor)
{
    if (actor == Actor::Operator) {
        return operatorApi();
    }
    if (actor == Actor::Anonymous) {
        // Made on first use and then shared. It is never given an access token here, which is what
        // makes it anonymous.
        if (!m_anonymous) {
            m_anonymous.emplace(api().env());
        }
        return *m_anonymous;
    }
    // Creates an empty session on first use; its missing client then leads to a sign-in.
    Session &session = m_sessions[actor];
    // A password change (its own or the office's) ends the session.
    if (!session.client ||
        !session.client->post("/rest/v1/rpc/current_session_is_valid", QJsonObject{}).json().toBool()) {
        // Also reached when the validity request fails, because toBool() gives false for anything
        // but a JSON true.
        signIn(actor, session);
    }
    return *session.client;
}

// Drops only the local session and sends nothing to the backend, so the old tokens are not revoked
// by it. The next as() signs in again.
void AttackFixture::forget(Actor actor)
{
    m_sessions.erase(actor);
}

std::string AttackFixture::refreshTokenOf(Actor actor)
{
    // Called for its effect: it may sign in again and replace the token, so the token has to be
    // read afterwards. For Operator and Anonymous no sign-in takes place and nothing fills the
    // field.
    as(actor);
    return m_sessions[actor].refreshToken;
}

// Gives the address returned by provisioning, which is the one to use for a direct password
// sign-in; the login email in the company's rows is a different value.
std::string AttackFixture::accountEmailOf(Actor actor)
{
    as(actor);
    return m_sessions[actor].accountEmail;
}

// Comes from the fixed list, so it does not follow a password changed during a test. It is empty
// for Operator and Anonymous.
std::string AttackFixture::passwordOf(Actor actor)
{
    return credentialsOf(actor).password;
}

// Reads through the operator's client, so the answer does not depend on the session of the actor
// under test. An empty object means that no row has this id, which lets a test check a deletion.
QJsonObject AttackFixture::storedRow(const std::string &table, qint64 id)
{
    const HttpResult result = operatorApi().get("/rest/v1/" + table + "?id=eq." + std::to_string(id));
    // EXPECT because the function returns a value. A failed request is recorded here, so it is not
    // silently taken for a missing row.
    EXPECT_EQ(result.status, 200) << result.body;
    return result.array().isEmpty() ? QJsonObject() : result.array().first().toObject();
}

} // namespace devbackend_testing
