// Company isolation of the stand-in: a signed-in user of company A (its
// office, which may do anything within A) reads no row of company B and
// cannot write one, whatever filter it sends; the operator sees every
// company; a signed-out caller sees nothing.
#include "devbackend/devbackend_fixture.h"

using namespace devbackend_testing;

namespace {

// Seeds two companies whose ids lie in separate ranges, the 100s for A and the 200s for B, so that
// an id in a filter or a check tells whose row it is. After prepare(), api() speaks for the office
// of A, while operatorApi() looks at the stored rows of both.
class IsolationTest : public DevBackendTest {
protected:
    void prepare() override
    {
        // A fatal failure inside a helper ends only that helper. The macro makes prepare() return
        // as well, so nothing is seeded on top of a half-made company.
        ASSERT_NO_FATAL_FAILURE(seedCompany("A", 100));
        ASSERT_NO_FATAL_FAILURE(seedCompany("B", 200));
        seed("interventions",
             QJsonArray{QJsonObject{{"id", 110}, {"company_code", "A"}, {"client_name", "CA"}},
                        QJsonObject{{"id", 210}, {"company_code", "B"}, {"client_name", "CB"}}});
        // Activities are seeded without a company code. They belong to a company only through
        // their intervention: 111 to A through 110, and 211 to B through 210.
        seed("intervention_activities",
             QJsonArray{QJsonObject{{"id", 111}, {"intervention_id", 110}, {"activity_type", "altro"}},
                        QJsonObject{{"id", 211}, {"intervention_id", 210}, {"activity_type", "altro"}}});
        seed("company_payroll_settings",
             QJsonArray{QJsonObject{{"id", 220}, {"company_code", "B"}, {"night_percent", 30.0}}});
        signInOfficeOf("A");
    }

    // Reads one row as the operator, so a check sees what is stored and not what A may see. The
    // Accept header asks for a single object instead of an array. A field absent from the answer
    // gives an undefined value, for which isNull() is false, so the isNull() checks below also
    // fail if the row is gone.
    QJsonObject operatorRow(const std::string &table, qint64 id)
    {
        return operatorApi()
            .get("/rest/v1/" + table + "?id=eq." + std::to_string(id),
                 {{"Accept", "application/vnd.pgrst.object+json"}})
            .object();
    }
};

TEST_F(IsolationTest, ReadsNeverShowAnotherCompanysRows)
{
    // Each filter tries to reach past A: by naming B, by B's ids, by negation, or by a condition
    // that is true for both companies. For example, id=in.(102,202) names one client of each, and
    // only 102 may come back.
    const char *clientQueries[] = {
        "",
        "company_code=eq.B",
        "id=eq.202",
        "id=in.(102,202)",
        "company_code=neq.A",
        "company_code=is.null",
        "or=(company_code.eq.B,id.eq.202)",
        "not.and=(company_code.eq.A)",
        "or=(company_code.eq.A,company_code.neq.A)",
    };
    for (const char *query : clientQueries) {
        const HttpResult result = api().get(std::string("/rest/v1/clients?") + query);
        // Without this, a refused filter could pass unnoticed: an answer without rows leaves the
        // loop below nothing to check.
        ASSERT_EQ(result.status, 200) << query << ": " << result.body;
        for (const QJsonValue &row : result.array()) {
            EXPECT_EQ(row.toObject().value("company_code").toString(), "A") << query;
        }
    }
    // The loop above also accepts empty answers, so this makes sure that A's own client is still
    // visible.
    EXPECT_EQ(api().get("/rest/v1/clients").array().size(), 1);

    // A count of -1 marks a request that must be refused with 400 instead of answered. In the
    // first entry the filter names the interventions of both companies, but only activity 111 may
    // be counted.
    const struct {
        std::string path;
        int expectedRows;
    } otherTables[] = {
        {"/rest/v1/intervention_activities?intervention_id=in.(110,210)", 1},
        {"/rest/v1/intervention_activities?id=eq.211", 0},
        {"/rest/v1/company_licenses", 1},
        {"/rest/v1/company_payroll_settings?company_code=eq.B", 0},
        {"/rest/v1/technicians?or=(company_code.eq.B,full_name.like.x)", -1}, // unknown operator: refused
        {"/rest/v1/super_admin_settings", 0},
    };
    for (const auto &c : otherTables) {
        const HttpResult result = api().get(c.path);
        if (c.expectedRows < 0) {
            EXPECT_EQ(result.status, 400) << c.path;
            continue;
        }
        ASSERT_EQ(result.status, 200) << c.path << ": " << result.body;
        EXPECT_EQ(result.array().size(), c.expectedRows) << c.path << ": " << result.body;
    }

    // The call names no company, so the licence returned has to follow from the session.
    const HttpResult license = api().post("/rest/v1/rpc/current_company_license", QJsonObject{});
    ASSERT_EQ(license.status, 200) << license.body;
    ASSERT_EQ(license.array().size(), 1);
    EXPECT_EQ(license.array().at(0).toObject().value("company_code").toString(), "A");
}

TEST_F(IsolationTest, WritesToAnotherCompanyAreRefusedOrReachNothing)
{
    // With this preference a POST whose key already exists updates the stored row instead of
    // failing as a duplicate. An insert could thus become a way to rewrite a row of B.
    const httplib::Headers merge = {{"Prefer", "resolution=merge-duplicates"}};
    // The merge cases need both the sent and the stored row checked: id 202 sent with company A
    // looks like A's own row, yet the stored 202 is B's. The same holds for activity 211 sent with
    // intervention 110. The first two PATCH cases go the other way and would move a row of A over
    // to B. A 204 says only that the request was accepted, also when no row matched, so the
    // operator's reads after the loop have to show that nothing changed.
    const struct {
        std::string method;
        std::string path;
        QJsonObject body;
        httplib::Headers headers;
        int status;
    } cases[] = {
        // Refused outright: the row would belong to B, or is B's.
        {"POST", "/rest/v1/clients", {{"id", 300}, {"company_code", "B"}, {"name", "x"}}, {}, 403},
        {"POST", "/rest/v1/clients", {{"id", 202}, {"company_code", "A"}, {"name", "x"}}, merge, 403},
        {"POST", "/rest/v1/clients", {{"id", 202}, {"company_code", "B"}, {"name", "x"}}, merge, 403},
        {"POST",
         "/rest/v1/company_payroll_settings?on_conflict=company_code",
         {{"id", 301}, {"company_code", "B"}, {"night_percent", 99.0}},
         merge,
         403},
        {"POST",
         "/rest/v1/intervention_activities",
         {{"id", 302}, {"intervention_id", 210}, {"activity_type", "monitoraggio"}},
         {},
         403},
        {"POST",
         "/rest/v1/intervention_activities",
         {{"id", 211}, {"intervention_id", 110}, {"activity_type", "altro"}},
         merge,
         403},
        {"PATCH", "/rest/v1/clients?id=eq.102", {{"company_code", "B"}}, {}, 403},
        {"PATCH", "/rest/v1/intervention_activities?id=eq.111", {{"intervention_id", 210}}, {}, 403},
        // Filters that name B's rows reach nothing.
        {"PATCH", "/rest/v1/clients?id=eq.202", {{"name", "hijacked"}}, {}, 204},
        {"PATCH", "/rest/v1/clients?company_code=eq.B", {{"name", "hijacked"}}, {}, 204},
        {"PATCH", "/rest/v1/intervention_activities?intervention_id=eq.210", {{"note", "hijacked"}}, {}, 204},
        {"DELETE", "/rest/v1/clients?id=eq.202", {}, {}, 204},
        {"DELETE", "/rest/v1/company_payroll_settings?or=(company_code.eq.B,id.eq.220)", {}, {}, 204},
        // Only the operator removes a company, also one's own.
        {"DELETE", "/rest/v1/company_licenses?company_code=eq.A", {}, {}, 204},
    };
    for (const auto &c : cases) {
        const HttpResult result = api().send(
            c.method, c.path, c.method == "DELETE" ? std::string() : compactJson(c.body), c.headers);
        EXPECT_EQ(result.status, c.status) << c.method << " " << c.path << ": " << result.body;
        // 42501 is PostgreSQL's code for insufficient privilege. It shows that the refusal is
        // about rights and not about a malformed row.
        if (c.status == 403) {
            EXPECT_EQ(result.object().value("code").toString(), "42501") << c.path;
        }
    }

    // Each read answers cases above: the name would be "hijacked" after a PATCH that got through,
    // night_percent would be 99 after the merge, and a deleted row would lack the expected value.
    EXPECT_EQ(operatorRow("clients", 202).value("name").toString(), "Cliente B");
    EXPECT_EQ(operatorRow("clients", 102).value("company_code").toString(), "A");
    EXPECT_TRUE(operatorRow("intervention_activities", 211).value("note").isNull());
    EXPECT_EQ(operatorRow("company_payroll_settings", 220).value("night_percent").toDouble(), 30.0);
    EXPECT_EQ(operatorRow("company_licenses", 100).value("company_code").toString(), "A");
    // The counts catch what the single reads cannot: client 300 or activity 302 inserted in spite
    // of the refusal.
    EXPECT_EQ(operatorApi().get("/rest/v1/clients?company_code=eq.B").array().size(), 1);
    EXPECT_EQ(operatorApi().get("/rest/v1/intervention_activities").array().size(), 2);
}

TEST_F(IsolationTest, OperatorSeesEveryCompanyAndSignedOutCallersNothing)
{
    EXPECT_EQ(operatorApi().get("/rest/v1/clients?order=id").array().size(), 2);
    EXPECT_EQ(operatorApi().get("/rest/v1/company_licenses").array().size(), 2);

    // A client of its own with the same environment that never signs in, so the session of api()
    // is not touched.
    DevBackendClient signedOut(api().env());
    EXPECT_EQ(signedOut.get("/rest/v1/clients").array().size(), 0);
    EXPECT_EQ(signedOut.get("/rest/v1/app_releases").array().size(), 0);
    const HttpResult write =
        signedOut.post("/rest/v1/clients", QJsonObject{{"id", 400}, {"company_code", "A"}, {"name", "x"}});
    // The same error code as for the office, but with 401 instead of 403, because this caller has
    // no session at all.
    EXPECT_EQ(write.status, 401);
    EXPECT_EQ(write.object().value("code").toString(), "42501");
}

TEST_F(IsolationTest, ReleasesAreReadByAllAndWrittenByTheOperator)
{
    // The release carries the company code PLATFORM, neither A nor B, so A's office can read it
    // only if releases are not filtered by the reader's company.
    seed("app_releases",
         QJsonArray{QJsonObject{{"id", 1},
                                {"company_code", "PLATFORM"},
                                {"platform", "android"},
                                {"version_label", "1.1.4"},
                                {"file_name", "vantoro.apk"},
                                {"remote_storage_path", "PLATFORM/app-releases/vantoro.apk"}}});
    EXPECT_EQ(api().get("/rest/v1/app_releases").array().size(), 1);
    // The PATCH answers 204 although it changes nothing, as with B's rows above. The operator's
    // read shows that the note is still null.
    EXPECT_EQ(api().patch("/rest/v1/app_releases?id=eq.1", QJsonObject{{"note", "x"}}).status, 204);
    EXPECT_TRUE(operatorRow("app_releases", 1).value("note").isNull());
    // An insert has no filter that could simply match no row, so here the missing right shows as a
    // 403.
    EXPECT_EQ(api()
                  .post("/rest/v1/app_releases",
                        QJsonObject{{"id", 2},
                                    {"platform", "windows"},
                                    {"version_label", "9"},
                                    {"file_name", "x.exe"},
                                    {"remote_storage_path", "PLATFORM/app-releases/x.exe"}})
                  .status,
              403);
}

} // namespace
