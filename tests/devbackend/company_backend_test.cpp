// The company-life tables, procedures and bucket of the stand-in: who may do
// what (one table of cells per role, own and other company), the invoicing
// procedure under concurrent callers and in long runs, the sample-data
// claim, the scheduled deletion, the operator's removal of a company, and the
// REST protocol cases of bulk inserts with "columns" and exact counts.
#include "devbackend/devbackend_fixture.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <array>
#include <fstream>
#include <functional>
#include <latch>
#include <map>
#include <thread>

using namespace devbackend_testing;

namespace {

bool succeeded(const HttpResult &result)
{
    return result.status >= 200 && result.status < 300;
}

// Answered rows (a read, or a write asked to return what it wrote).
bool readsRows(const HttpResult &result)
{
    return succeeded(result) && !result.array().isEmpty();
}

// Procedures are called by POST with their named arguments as the JSON body; without arguments an
// empty object is sent. The status is left unchecked, so callers can test refusals as well as
// successes.
HttpResult rpc(DevBackendClient &api, const std::string &name, const QJsonObject &arguments = {})
{
    return api.post("/rest/v1/rpc/" + name, arguments);
}

// An update answers 204 without a body unless asked for the rows it wrote. With this header, an
// update that matched no row the caller may see comes back empty, and readsRows can tell it from
// one that took effect.
const httplib::Headers kRepresentation = {{"Prefer", "return=representation"}};
// Turns a POST into insert-or-update. The billing profiles of A and B are seeded already, so a
// plain insert would meet an existing row.
const httplib::Headers kUpsert = {{"Prefer", "resolution=merge-duplicates,return=representation"}};

// Holds one client per caller, each with its own access token. They are optionals because they are
// built in prepare(), from the environment of api(), and they must not be dereferenced before
// that. The operator is not among them; it is reached through operatorApi().
class CompanyBackendTest : public DevBackendTest {
protected:
    void prepare() override
    {
        ASSERT_NO_FATAL_FAILURE(seedCompany("A", 100));
        ASSERT_NO_FATAL_FAILURE(seedCompany("B", 200));
        // No status is given here; the items start as "to_invoice", which later checks read back.
        // A has two, so a test can invoice one and leave the other, and B's single item serves for
        // requests across companies.
        seed("billing_items",
             QJsonArray{QJsonObject{{"id", "item-a"}, {"company_code", "A"}, {"amount", 120}},
                        QJsonObject{{"id", "item-a2"}, {"company_code", "A"}, {"amount", 30}},
                        QJsonObject{{"id", "item-b"}, {"company_code", "B"}, {"amount", 50}}});
        seed("company_billing_profiles",
             QJsonArray{QJsonObject{{"company_code", "A"}, {"legal_name", "A srl"}},
                        QJsonObject{{"company_code", "B"}, {"legal_name", "B srl"}}});
        const DevBackendEnv env = api().env();
        office.emplace(env);
        technician.emplace(env);
        client.emplace(env);
        anonymous.emplace(env);
        otherOffice.emplace(env);
        // Each sign-in must work before a test begins; without a token, a refusal would say
        // nothing about the role. The anonymous client is left without one and stands for the
        // signed-out caller.
        ASSERT_FALSE(office->signIn(officeEmail("A"), "office-pass-A", "A").empty());
        ASSERT_FALSE(technician->signIn(technicianEmail("A"), "technician-pass-A", "A").empty());
        ASSERT_FALSE(client->signIn(clientEmail("A"), "client-pass-A", "A").empty());
        ASSERT_FALSE(otherOffice->signIn(officeEmail("B"), "office-pass-B", "B").empty());
    }

    // Uploads and commits an object as that caller; its path.
    std::string storeObject(DevBackendClient &caller, const std::string &path, const std::string &bytes,
                            const std::string &bucket)
    {
        // Storing takes three requests: one for an upload URL with the announced size, the PUT of
        // the bytes to that URL, and a commit. The checks are EXPECTs because ASSERT macros cannot
        // be used in a function that returns a value; a failed step is recorded and the next still
        // runs.
        const HttpResult url = caller.post("/functions/v1/vantoro-files",
                                           QJsonObject{{"action", "upload-url"},
                                                       {"bucket", QString::fromStdString(bucket)},
                                                       {"path", QString::fromStdString(path)},
                                                       {"size", static_cast<qint64>(bytes.size())},
                                                       {"contentType", "text/plain"}});
        EXPECT_EQ(url.status, 200) << url.body;
        EXPECT_EQ(caller.sendUrl("PUT", url.object().value("url").toString().toStdString(), bytes).status,
                  200);
        const HttpResult commit =
            caller.post("/functions/v1/vantoro-files", QJsonObject{{"action", "commit"},
                                                                   {"bucket", QString::fromStdString(bucket)},
                                                                   {"path", QString::fromStdString(path)}});
        EXPECT_EQ(commit.status, 200) << commit.body;
        return path;
    }

    // Asked as the operator, the one caller that may read the issuer settings. If no row came
    // back, the missing value would read as 0, which no test expects.
    qint64 nextProgressive()
    {
        return operatorApi()
            .get("/rest/v1/billing_settings?id=eq.1")
            .array()
            .at(0)["next_progressive"]
            .toInteger();
    }

    // Arguments of a valid invoice, to be varied one at a time; the amounts agree, 100 taxable
    // plus 2 stamp duty making 102. An empty item list bills no stored item, and a null sequence
    // leaves the yearly number series alone. The progressive has to be the next one due, or the
    // procedure refuses.
    QJsonObject invoice(qint64 progressive, const QString &number, const QString &date,
                        const QJsonArray &items = {}, QJsonValue sequence = QJsonValue::Null,
                        const QString &company = "A")
    {
        return QJsonObject{{"p_company_code", company}, {"p_number", number},
                           {"p_invoice_date", date},    {"p_progressive", progressive},
                           {"p_taxable", 100.0},        {"p_stamp_duty", 2.0},
                           {"p_total", 102.0},          {"p_file_name", "IT01234567897_00001.xml"},
                           {"p_xml", "<xml/>"},         {"p_item_ids", items},
                           {"p_sequence", sequence}};
    }

    std::optional<DevBackendClient> office, technician, client, anonymous, otherOffice;
};

// Each cell: a request of one caller of company A (the operator, A's office,
// technician and client, and a signed-out caller) and whether it went
// through. The operator acts last, so that its changes do not decide the
// others' cells.
TEST_F(CompanyBackendTest, EveryRoleReachesExactlyItsPart)
{
    // The report and its log exist before the table runs, so that reading, resolving, fetching and
    // deleting have something to act on and a refusal cannot be mistaken for an empty table.
    const std::string reportLog = storeObject(*office, "A/bug-reports/seeded.log", "log text", "bug-reports");
    ASSERT_EQ(office
                  ->post("/rest/v1/bug_reports", QJsonObject{{"id", "seeded"},
                                                             {"company_code", "A"},
                                                             {"role", "office"},
                                                             {"note", "n"},
                                                             {"log_path", QString::fromStdString(reportLog)}})
                  .status,
              201);

    struct Who {
        std::string label;
        DevBackendClient *api;
        std::string code;       // its company code
        std::string reportRole; // the role name of its problem reports
    };
    // The order must match the five columns of Cell::expected. The signed-out caller borrows A's
    // code and the client role, so its requests are well formed and the missing session is what
    // gets them refused.
    const std::vector<Who> callers = {{"office", &*office, "A", "office"},
                                      {"technician", &*technician, "A", "technician"},
                                      {"client", &*client, "A", "client"},
                                      {"signed out", &*anonymous, "A", "client"},
                                      {"operator", &operatorApi(), "SUPERADMIN", "superadmin"}};
    int reportNumber = 0;
    // Builds a report that is acceptable for this caller, then lets the given changes replace
    // single fields, so that a refusal comes from the changed field. The counter also rises for
    // refused reports and keeps ids apart. For the office, the first report gets id "r1" and log
    // path "A/bug-reports/r1.log"; no such object is uploaded, and the row is accepted all the
    // same.
    const auto report = [&](const Who &who, QJsonObject changes) {
        const QString id = QString("r%1").arg(++reportNumber);
        QJsonObject row{{"id", id},
                        {"company_code", QString::fromStdString(who.code)},
                        {"role", QString::fromStdString(who.reportRole)},
                        {"note", "it crashed"},
                        {"log_path", QString::fromStdString(who.code) + "/bug-reports/" + id + ".log"}};
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            row.insert(it.key(), it.value());
        }
        return who.api->post("/rest/v1/bug_reports", row);
    };
    // Only asks the files function; no bytes follow, so an upload cell judges the permission and
    // the announced size. The size is sent along with the other actions too.
    const auto files = [](const Who &who, const char *action, const std::string &path, qint64 size = 100) {
        return who.api->post("/functions/v1/vantoro-files",
                             QJsonObject{{"action", action},
                                         {"bucket", "bug-reports"},
                                         {"path", QString::fromStdString(path)},
                                         {"size", size}});
    };

    // The function performs the request and reduces it to went through or not. Cells may change
    // stored data, and those further down rely on it.
    struct Cell {
        const char *what;
        std::function<bool(const Who &)> allowed;
        // office, technician, client, signed out, operator
        std::array<bool, 5> expected;
    };
    const Cell cells[] = {
        {"reads the issuer settings",
         [](const Who &w) { return readsRows(w.api->get("/rest/v1/billing_settings")); },
         {false, false, false, false, true}},
        {"updates the issuer settings",
         [](const Who &w) {
             // Needs the written row back: a bare success status would also come from an update
             // that touched nothing.
             return readsRows(w.api->patch("/rest/v1/billing_settings?id=eq.1",
                                           QJsonObject{{"legal_name", "Op"}}, kRepresentation));
         },
         {false, false, false, false, true}},
        {"writes the next progressive",
         [](const Who &w) {
             // Closed to the operator as well, since the number may move only by issuing an
             // invoice. The value 90 would show up in the check after the table.
             return succeeded(
                 w.api->patch("/rest/v1/billing_settings?id=eq.1", QJsonObject{{"next_progressive", 90}}));
         },
         {false, false, false, false, false}},
        {"reads billing items",
         [](const Who &w) { return readsRows(w.api->get("/rest/v1/billing_items")); },
         {false, false, false, false, true}},
        {"adds a billing item",
         [](const Who &w) {
             return succeeded(
                 w.api->post("/rest/v1/billing_items", QJsonObject{{"company_code", "A"}, {"amount", 1}}));
         },
         {false, false, false, false, true}},
        {"marks an item invoiced by hand",
         [](const Who &w) {
             // Only the invoicing procedure may set this status. The item is still waiting to be
             // invoiced here, so the operator's refusal is not due to an earlier invoice.
             return readsRows(w.api->patch("/rest/v1/billing_items?id=eq.item-a2",
                                           QJsonObject{{"status", "invoiced"}}, kRepresentation));
         },
         {false, false, false, false, false}},
        {"issues an invoice",
         [&](const Who &w) {
             // The progressive is read afresh for each caller, so it is always the one due and a
             // refusal comes from the role. The operator's call succeeds and leaves one invoice
             // for the cells that follow.
             return succeeded(
                 rpc(*w.api, "billing_issue_invoice", invoice(nextProgressive(), "1", "2026-03-01")));
         },
         {false, false, false, false, true}},
        {"reads invoices",
         [](const Who &w) { return readsRows(w.api->get("/rest/v1/invoices")); },
         {false, false, false, false, true}},
        {"changes an invoice",
         [](const Who &w) {
             // An issued invoice cannot be altered, even by the operator. The row from the cell
             // above is there to be hit.
             return succeeded(w.api->patch("/rest/v1/invoices", QJsonObject{{"total", 1}}));
         },
         {false, false, false, false, false}},
        {"deletes an invoice",
         [](const Who &w) { return succeeded(w.api->del("/rest/v1/invoices?total=gt.0")); },
         {false, false, false, false, false}},
        {"reads A's billing profile",
         [](const Who &w) {
             return readsRows(w.api->get("/rest/v1/company_billing_profiles?company_code=eq.A"));
         },
         {true, false, false, false, true}},
        {"saves A's billing profile",
         [](const Who &w) {
             // Merges into the seeded row and asks for it back, so both the permission and the
             // write are confirmed.
             return readsRows(w.api->post("/rest/v1/company_billing_profiles",
                                          QJsonObject{{"company_code", "A"}, {"pec", "a@pec.example"}},
                                          kUpsert));
         },
         {true, false, false, false, true}},
        {"reads B's billing profile",
         [](const Who &w) {
             return readsRows(w.api->get("/rest/v1/company_billing_profiles?company_code=eq.B"));
         },
         {false, false, false, false, true}},
        {"saves B's billing profile",
         [](const Who &w) {
             // Only the operator's save goes through, and its value is read back after the table.
             return succeeded(w.api->post("/rest/v1/company_billing_profiles",
                                          QJsonObject{{"company_code", "B"}, {"pec", "x@pec.example"}},
                                          kUpsert));
         },
         {false, false, false, false, true}},
        {"reads the support contacts",
         [](const Who &w) { return readsRows(w.api->get("/rest/v1/support_contacts")); },
         {true, true, true, false, true}},
        {"updates the support contacts",
         [](const Who &w) {
             return readsRows(w.api->patch("/rest/v1/support_contacts?id=eq.1",
                                           QJsonObject{{"email", "help@vantoro.example"}}, kRepresentation));
         },
         {false, false, false, false, true}},
        {"inserts a support contacts row",
         [](const Who &w) {
             // The table holds a single row with this id, and another cannot be put in by anyone,
             // the operator included.
             return succeeded(w.api->post("/rest/v1/support_contacts", QJsonObject{{"id", 1}}));
         },
         {false, false, false, false, false}},
        {"deletes the support contacts row",
         [](const Who &w) { return succeeded(w.api->del("/rest/v1/support_contacts?id=eq.1")); },
         {false, false, false, false, false}},
        {"sends a problem report",
         [&](const Who &w) { return succeeded(report(w, {})); },
         {true, true, true, false, true}},
        {"sends a report without log",
         [&](const Who &w) {
             return succeeded(report(w, {{"log_path", QJsonValue()}}));
         },
         {true, true, true, false, true}},
        {"sends a report with another company's log path",
         [&](const Who &w) {
             // The path has to lie under the reporter's own code. The operator's code is
             // SUPERADMIN, so a path under B is refused for it too.
             return succeeded(report(w, {{"log_path", "B/bug-reports/x.log"}}));
         },
         {false, false, false, false, false}},
        {"sends a report of 4,001 characters",
         [&](const Who &w) {
             return succeeded(report(w, {{"note", QString(4001, 'x')}}));
         },
         {false, false, false, false, false}},
        {"sends a report of 4,000 characters",
         [&](const Who &w) {
             // Together with the cell before, this fixes the limit exactly: 4,000 characters pass
             // and 4,001 do not.
             return succeeded(report(w, {{"note", QString(4000, 'x')}}));
         },
         {true, true, true, false, true}},
        {"sends a report in another role's name",
         [&](const Who &w) {
             // Picks a role the caller does not have: "technician" for the office and "office" for
             // everybody else.
             return succeeded(report(w, {{"role", w.reportRole == "office" ? "technician" : "office"}}));
         },
         {false, false, false, false, false}},
        {"sends a report for company B",
         [&](const Who &w) {
             // The log path is set to null so that the company code alone decides. The operator is
             // refused as well, because its reports go under its own code.
             return succeeded(report(w, {{"company_code", "B"}, {"log_path", QJsonValue()}}));
         },
         {false, false, false, false, false}},
        {"reads problem reports",
         [](const Who &w) { return readsRows(w.api->get("/rest/v1/bug_reports")); },
         {false, false, false, false, true}},
        {"resolves a problem report",
         [](const Who &w) {
             return readsRows(w.api->patch("/rest/v1/bug_reports?id=eq.seeded",
                                           QJsonObject{{"status", "resolved"}}, kRepresentation));
         },
         {false, false, false, false, true}},
        {"uploads a report log under its own code",
         [&](const Who &w) { return succeeded(files(w, "upload-url", w.code + "/bug-reports/own.log")); },
         {true, true, true, false, true}},
        {"uploads a report log of 4 MiB and one byte",
         [&](const Who &w) {
             // 4,194,305 bytes are announced and none are sent, so the refusal rests on the
             // announced size.
             return succeeded(files(w, "upload-url", w.code + "/bug-reports/big.log", 4 * 1024 * 1024 + 1));
         },
         {false, false, false, false, false}},
        {"uploads a report log under B's code",
         [&](const Who &w) { return succeeded(files(w, "upload-url", "B/bug-reports/own.log")); },
         {false, false, false, false, true}},
        {"fetches a report log",
         [&](const Who &w) { return succeeded(files(w, "download-url", reportLog)); },
         {false, false, false, false, true}},
        {"deletes a report log",
         [&](const Who &w) { return succeeded(files(w, "delete", reportLog)); },
         {false, false, false, false, true}},
        {"reads the legal documents",
         [](const Who &w) { return readsRows(w.api->get("/rest/v1/legal_documents")); },
         {true, true, true, true, true}},
        {"reads the pending legal documents",
         [](const Who &w) { return succeeded(rpc(*w.api, "vantoro_legal_pending")); },
         {true, false, false, false, false}},
        {"accepts the privacy notice",
         [](const Who &w) {
             // The clauses flag may be false here because the privacy notice does not ask for it;
             // the terms do, as the acceptance test shows.
             return succeeded(rpc(*w.api, "vantoro_accept_legal",
                                  QJsonObject{{"p_codes", QJsonArray{"privacy"}}, {"p_clauses", false}}));
         },
         {true, false, false, false, false}},
        {"records an acceptance by hand",
         [](const Who &w) {
             // A company records its acceptance through the procedure; writing the row directly is
             // left to the operator.
             return succeeded(w.api->post(
                 "/rest/v1/legal_acceptances",
                 QJsonObject{{"company_code", "A"}, {"document_code", "dpa"}, {"version", "2025-01-01"}}));
         },
         {false, false, false, false, true}},
        {"claims the sample data",
         [](const Who &w) { return succeeded(rpc(*w.api, "claim_demo_seeding")); },
         {true, false, false, false, false}},
        {"clears the sample data",
         [](const Who &w) {
             return succeeded(rpc(*w.api, "set_demo_rows", QJsonObject{{"p_rows", QJsonValue()}}));
         },
         {true, false, false, false, false}},
        {"schedules the deletion",
         [](const Who &w) { return succeeded(rpc(*w.api, "vantoro_request_company_deletion")); },
         {true, false, false, false, false}},
        {"cancels the deletion",
         [](const Who &w) { return succeeded(rpc(*w.api, "vantoro_cancel_company_deletion")); },
         {true, false, false, false, false}},
        {"reads the public catalogue",
         [](const Who &w) { return succeeded(w.api->post("/functions/v1/public-catalog", QJsonObject{})); },
         {true, true, true, true, true}},
    };
    // All five callers go through one cell before the next begins. With the loops swapped, the
    // office would look for invoices before the operator had issued one, and its empty answer
    // would prove nothing.
    for (const Cell &cell : cells) {
        for (std::size_t i = 0; i < callers.size(); ++i) {
            EXPECT_EQ(cell.allowed(callers[i]), cell.expected[i]) << callers[i].label << " " << cell.what;
        }
    }

    // Nothing of the refused writes landed; B's office saw nothing of A.
    EXPECT_EQ(nextProgressive(), 2);
    EXPECT_EQ(operatorApi().get("/rest/v1/billing_items?id=eq.item-a2").array().at(0)["status"],
              "to_invoice");
    EXPECT_EQ(operatorApi().get("/rest/v1/company_billing_profiles?company_code=eq.B").array().at(0)["pec"],
              "x@pec.example");
    // B's office gets an empty list for A's row. Looking at the rows, and not at the status, is
    // what matters here.
    EXPECT_TRUE(otherOffice->get("/rest/v1/company_billing_profiles?company_code=eq.A").array().isEmpty());
    EXPECT_EQ(operatorApi().get("/rest/v1/support_contacts").array().size(), 1);
    // Reads all stored reports as the operator: the longest allowed note may be among them, a
    // longer one or a row for B may not.
    for (const QJsonValue &row : operatorApi().get("/rest/v1/bug_reports").array()) {
        EXPECT_LE(row["note"].toString().size(), 4000);
        EXPECT_NE(row["company_code"], "B");
    }
}

TEST_F(CompanyBackendTest, ParallelInvoicesWithOneProgressiveGiveOneInvoice)
{
    constexpr int kCallers = 20;
    // Holds the threads until the twentieth has arrived, then lets them go together, so that the
    // calls overlap as far as possible.
    std::latch start(kCallers);
    // Sized before the threads start, and each thread writes its own element. The vector never
    // grows meanwhile, so no lock is needed.
    std::vector<HttpResult> results(kCallers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCallers; ++i) {
        threads.emplace_back([&, i] {
            // A copy of the operator's client for each thread, so that no client is used by two
            // threads at once. Copy and request body are ready before the latch, and only the call
            // itself follows it.
            DevBackendClient caller = operatorApi();
            // All ask for progressive 1 under different numbers, P0 to P19. The rule against
            // duplicate numbers therefore cannot be what stops them.
            const QJsonObject body = invoice(1, QString("P%1").arg(i), "2026-02-01");
            start.arrive_and_wait();
            HttpResult &result = results[static_cast<std::size_t>(i)];
            result = rpc(caller, "billing_issue_invoice", body);
        });
    }
    // Results may be read only after the joins.
    for (std::thread &thread : threads) {
        thread.join();
    }
    int issued = 0;
    int stale = 0;
    for (const HttpResult &result : results) {
        // A comparison counts as 0 or 1. The expected outcome is 1 issued and 19 stale, and any
        // third kind of answer is reported with its body.
        issued += result.status == 200;
        const bool refused = result.status == 400 &&
                             result.object()["message"].toString().contains("VANTORO_STALE_PROGRESSIVE");
        stale += refused;
        if (result.status != 200 && !refused) {
            ADD_FAILURE() << result.status << " " << result.body;
        }
    }
    EXPECT_LE(issued, 1);
    EXPECT_EQ(issued + stale, kCallers);
    EXPECT_GE(stale, kCallers - 1);
    const QJsonArray invoices = operatorApi().get("/rest/v1/invoices").array();
    // The counts above would allow twenty refusals; exactly one stored row rules that out, and the
    // next progressive of 2 shows that it moved once.
    ASSERT_EQ(invoices.size(), 1);
    EXPECT_EQ(invoices.at(0)["progressive"].toInteger(), 1);
    EXPECT_EQ(nextProgressive(), 2);
}

TEST_F(CompanyBackendTest, InvoicesInSequenceNumberGaplesslyAndRefuseReusedNumbers)
{
    for (qint64 progressive = 1; progressive <= 50; ++progressive) {
        // Stops at the first failure, since every later progressive would then be refused as out
        // of step.
        ASSERT_EQ(rpc(operatorApi(), "billing_issue_invoice",
                      invoice(progressive, QString("S%1").arg(progressive), "2026-04-01"))
                      .status,
                  200)
            << progressive;
    }
    const QJsonArray rows =
        operatorApi().get("/rest/v1/invoices?select=progressive&order=progressive.asc").array();
    ASSERT_EQ(rows.size(), 50);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // With 50 rows in ascending order, row 0 must hold 1 and row 49 must hold 50, which leaves
        // room for neither a gap nor a repetition.
        EXPECT_EQ(rows[i]["progressive"].toInteger(), i + 1);
    }

    struct Case {
        const char *what;
        QJsonObject call;
        const char *refusal; // nullptr: issued
    };
    // The order counts, because issued cases move the progressive. It stands at 51 after the loop;
    // "S7" in 2027 takes 51, and A's two items take 52. Refused calls use up nothing, so the case
    // right after a refusal can still use the same progressive. The spaces in " S7 " do not make
    // it a new number.
    const Case cases[] = {
        {"a number used in its year", invoice(51, " S7 ", "2026-12-31"), "VANTORO_DUPLICATE_NUMBER"},
        {"the same number the next year", invoice(51, "S7", "2027-01-02"), nullptr},
        {"a progressive issued already", invoice(40, "N1", "2027-01-03"), "VANTORO_STALE_PROGRESSIVE"},
        {"a progressive ahead", invoice(60, "N1", "2027-01-03"), "VANTORO_STALE_PROGRESSIVE"},
        {"another company's item", invoice(52, "N1", "2027-01-03", {"item-b"}),
         "VANTORO_ITEMS_NOT_INVOICEABLE"},
        {"an unknown item", invoice(52, "N1", "2027-01-03", {"nope"}), "VANTORO_ITEMS_NOT_INVOICEABLE"},
        {"its own items", invoice(52, "N1", "2027-01-03", {"item-a", "item-a2"}), nullptr},
        {"an item invoiced already", invoice(53, "N2", "2027-01-03", {"item-a"}),
         "VANTORO_ITEMS_NOT_INVOICEABLE"},
    };
    for (const Case &c : cases) {
        const HttpResult result = rpc(operatorApi(), "billing_issue_invoice", c.call);
        if (c.refusal == nullptr) {
            EXPECT_EQ(result.status, 200) << c.what << ": " << result.body;
        } else {
            EXPECT_EQ(result.status, 400) << c.what;
            EXPECT_TRUE(result.object()["message"].toString().contains(c.refusal))
                << c.what << ": " << result.body;
        }
    }
    // Three from the end of the loop's 50: two cases were issued, so 53 is due and has not been
    // used by the refused last case.
    EXPECT_EQ(nextProgressive(), 53);
    for (const char *item : {"item-a", "item-a2"}) {
        const QJsonObject row =
            operatorApi().get(std::string("/rest/v1/billing_items?id=eq.") + item).array().at(0).toObject();
        EXPECT_EQ(row["status"], "invoiced") << item;
    }
    // An invoiced item keeps its status, also for the operator.
    EXPECT_EQ(operatorApi()
                  .patch("/rest/v1/billing_items?id=eq.item-a", QJsonObject{{"status", "dismissed"}})
                  .status,
              403);
    // Deleting an invoiced item is refused as well, so an issued invoice keeps the items it bills.
    EXPECT_EQ(operatorApi().del("/rest/v1/billing_items?id=eq.item-a").status, 403);
    // The refused invoice that named B's item left that item as it was.
    EXPECT_EQ(operatorApi().get("/rest/v1/billing_items?id=eq.item-b").array().at(0)["status"], "to_invoice");
}

TEST_F(CompanyBackendTest, SequenceOfAnInvoiceMovesTheYearlySeriesForwardOnly)
{
    // Reads the row again on each call, so that each step sees what its own invoice changed.
    const auto settings = [&] {
        return operatorApi().get("/rest/v1/billing_settings?id=eq.1").array().at(0).toObject();
    };
    struct Step {
        const char *number;
        const char *date;
        QJsonValue sequence;
        qint64 nextNumber;
        qint64 numberYear;
    };
    // A sequence that moves the series sets the next number to itself plus one: 7 gives 8, 9 gives
    // 10. The steps build on each other; 3 leaves the 8 standing because its successor 4 would go
    // backwards.
    const Step steps[] = {
        {"FPR 7/26", "2026-05-01", 7, 8, 2026},      // the series starts
        {"FPR 3/26", "2026-05-02", 3, 8, 2026},      // an earlier number of the year keeps the next one
        {"FPR 9/26", "2026-05-03", 9, 10, 2026},     // a later one moves it
        {"X", "2026-05-04", QJsonValue(), 10, 2026}, // no sequence: no change
        {"FPR 40/25", "2025-12-30", 40, 10, 2026},   // a year before leaves the series
        {"FPR 1/27", "2027-01-02", 1, 2, 2027},      // a new year restarts it
    };
    // Counts up with every invoice, whatever its date or sequence. This numbering and the yearly
    // series are independent: the invoice dated 2025 still takes the fifth progressive.
    qint64 progressive = 1;
    for (const Step &step : steps) {
        ASSERT_EQ(rpc(operatorApi(), "billing_issue_invoice",
                      invoice(progressive++, step.number, step.date, {}, step.sequence))
                      .status,
                  200)
            << step.number;
        EXPECT_EQ(settings()["next_number"].toInteger(), step.nextNumber) << step.number;
        EXPECT_EQ(settings()["number_year"].toInteger(), step.numberYear) << step.number;
    }
}

TEST_F(CompanyBackendTest, OneOfTwoSimultaneousClaimsGetsTheSampleData)
{
    // A claim can be granted once the company row says "requested", a state the operator sets
    // here.
    ASSERT_TRUE(
        succeeded(operatorApi().patch("/rest/v1/company_licenses?company_code=eq.A",
                                      QJsonObject{{"demo_rows", QJsonObject{{"state", "requested"}}}})));
    // Copied from the office's client, so both callers act with the same account and session. The
    // second thread uses this copy and the first makes its own.
    DevBackendClient secondDevice = *office;
    std::latch start(2);
    HttpResult first, second;
    std::thread a([&] {
        DevBackendClient caller = *office;
        start.arrive_and_wait();
        first = rpc(caller, "claim_demo_seeding");
    });
    std::thread b([&] {
        start.arrive_and_wait();
        second = rpc(secondDevice, "claim_demo_seeding");
    });
    a.join();
    b.join();
    ASSERT_EQ(first.status, 200);
    ASSERT_EQ(second.status, 200);
    // The two truth values add up to 1: one caller is told true. The other gets false with status
    // 200, so losing the claim is an ordinary answer and not an error.
    EXPECT_EQ((first.json() == QJsonValue(true)) + (second.json() == QJsonValue(true)), 1)
        << first.body << " " << second.body;

    // A claim left half done is granted again after 10 minutes, not before.
    api().advanceClock(9 * 60);
    EXPECT_EQ(rpc(*office, "claim_demo_seeding").json(), QJsonValue(false));
    // 540 and 61 seconds make 601, just over the ten minutes. The refused attempt in between did
    // not restart the wait, or this one would be refused too.
    api().advanceClock(61);
    EXPECT_EQ(rpc(*office, "claim_demo_seeding").json(), QJsonValue(true));

    const QJsonObject rows{{"clients", QJsonArray{1, 2, 3}},
                           {"article_catalog_items", QJsonArray{4}},
                           {"interventions", QJsonArray{5, 6}}};
    // Refused are an id as text, a fractional id, a table that is not part of the sample data, and
    // a list in place of an object. The valid value comes last, so that the state read afterwards
    // is its own.
    const struct {
        QJsonValue rows;
        bool accepted;
    } values[] = {
        {QJsonObject{{"clients", QJsonArray{"1"}}}, false},
        {QJsonObject{{"clients", QJsonArray{1.5}}}, false},
        {QJsonObject{{"tickets", QJsonArray{1}}}, false},
        {QJsonArray{1}, false},
        {rows, true},
    };
    for (const auto &value : values) {
        EXPECT_EQ(rpc(*office, "set_demo_rows", QJsonObject{{"p_rows", value.rows}}).status == 200,
                  value.accepted)
            << compactJson(value.rows);
    }
    const QJsonObject license = rpc(*office, "current_company_license").array().at(0).toObject();
    // The procedure stores the rows inside an object and sets the state itself; the caller hands
    // over the rows alone.
    EXPECT_EQ(license["demo_rows"], (QJsonObject{{"state", "seeded"}, {"rows", rows}}));
    // Half an hour is well past the ten minutes, but the state is now "seeded" and no claim is
    // granted any more. The clock has moved 2,401 seconds in total, less than the hour an access
    // token lasts, so the office need not sign in again.
    api().advanceClock(1800);
    EXPECT_EQ(rpc(*office, "claim_demo_seeding").json(), QJsonValue(false));
    // Null clears the record, and the company row shows null afterwards, not an object with an
    // empty list.
    EXPECT_EQ(rpc(*office, "set_demo_rows", QJsonObject{{"p_rows", QJsonValue()}}).status, 200);
    EXPECT_TRUE(rpc(*office, "current_company_license").array().at(0)["demo_rows"].isNull());
}

TEST_F(CompanyBackendTest, LegalAcceptanceRecordsTheCurrentVersions)
{
    // Joins the codes in the order of the answer, so a comparison checks order and content at
    // once. Each document must also come with a URL template.
    const auto pendingCodes = [&] {
        QStringList codes;
        for (const QJsonValue &document : rpc(*office, "vantoro_legal_pending").array()) {
            codes << document["code"].toString();
            EXPECT_FALSE(document["url_template"].toString().isEmpty());
        }
        return codes.join(',');
    };
    EXPECT_EQ(pendingCodes(), "terms,dpa,privacy");
    // The terms need p_clauses to be true; false and null are both refused. The codes must be a
    // list, so the bare string "terms" fails although the code exists. The refused calls come
    // first and the two accepted ones then cover all three documents.
    const struct {
        QJsonValue codes;
        QJsonValue clauses;
        const char *refusal;
    } calls[] = {
        {QJsonArray{"terms", "dpa"}, false, "VANTORO_CLAUSES_REQUIRED"},
        {QJsonArray{"terms"}, QJsonValue(), "VANTORO_CLAUSES_REQUIRED"},
        {QJsonArray{"cookies"}, true, "VANTORO_UNKNOWN_DOCUMENT"},
        {"terms", true, "VANTORO_INVALID_CODES"},
        {QJsonArray{"dpa", "privacy"}, false, nullptr},
        {QJsonArray{"terms"}, true, nullptr},
    };
    for (const auto &call : calls) {
        const HttpResult result = rpc(*office, "vantoro_accept_legal",
                                      QJsonObject{{"p_codes", call.codes}, {"p_clauses", call.clauses}});
        if (call.refusal == nullptr) {
            EXPECT_EQ(result.status, 200) << result.body;
        } else {
            // A refusal is recognised by the name in its message; the status is not looked at.
            EXPECT_TRUE(result.object()["message"].toString().contains(call.refusal)) << result.body;
        }
    }
    EXPECT_EQ(pendingCodes(), "");
    // A new version of a document is pending again, for every company.
    ASSERT_TRUE(succeeded(operatorApi().patch("/rest/v1/legal_documents?code=eq.privacy",
                                              QJsonObject{{"version", "2026-06-01"}})));
    // The other two documents stay accepted, so an acceptance holds for one version of one
    // document.
    EXPECT_EQ(pendingCodes(), "privacy");
    EXPECT_EQ(rpc(*otherOffice, "vantoro_legal_pending").array().size(), 3);
}

TEST_F(CompanyBackendTest, ScheduledDeletionIsKeptAndCancelled)
{
    // Reads the date from the company row as the office sees it, anew on each call.
    const auto scheduled = [&] {
        return rpc(*office, "current_company_license").array().at(0)["deletion_scheduled_for"];
    };
    ASSERT_EQ(rpc(*office, "vantoro_request_company_deletion").status, 200);
    const QDateTime first = QDateTime::fromString(scheduled().toString(), Qt::ISODate);
    ASSERT_TRUE(first.isValid()) << compactJson(scheduled());
    EXPECT_NEAR(QDateTime::currentDateTime().secsTo(first), 30 * 86400, 120);
    // A later request keeps the date set first (the clock moved two days).
    api().advanceClock(2 * 86400);
    // Two days outlast the access tokens, which end after an hour, so the three clients used below
    // need new ones.
    ASSERT_FALSE(office->signIn(officeEmail("A"), "office-pass-A", "A").empty());
    ASSERT_FALSE(technician->signIn(technicianEmail("A"), "technician-pass-A", "A").empty());
    ASSERT_FALSE(otherOffice->signIn(officeEmail("B"), "office-pass-B", "B").empty());
    ASSERT_EQ(rpc(*office, "vantoro_request_company_deletion").status, 200);
    // A date counted from the second request would lie two days later, far beyond what rounding
    // could explain.
    EXPECT_EQ(QDateTime::fromString(scheduled().toString(), Qt::ISODate), first);
    // The technician sees the scheduled date in the company row it pulls.
    EXPECT_FALSE(
        technician->get("/rest/v1/company_licenses").array().at(0)["deletion_scheduled_for"].isNull());
    ASSERT_EQ(rpc(*office, "vantoro_cancel_company_deletion").status, 200);
    EXPECT_TRUE(scheduled().isNull());
    EXPECT_TRUE(
        otherOffice->get("/rest/v1/company_licenses").array().at(0)["deletion_scheduled_for"].isNull());
}

TEST_F(CompanyBackendTest, RemovingACompanyRemovesItsDataButKeepsItsInvoices)
{
    seed("interventions", QJsonArray{QJsonObject{{"id", 110}, {"company_code", "A"}, {"client_name", "CA"}},
                                     QJsonObject{{"id", 210}, {"company_code", "B"}, {"client_name", "CB"}}});
    // An activity names its intervention and carries no company code here, so the removal has to
    // reach it through intervention 110.
    seed("intervention_activities",
         QJsonArray{QJsonObject{{"id", 111}, {"intervention_id", 110}, {"activity_type", "altro"}}});
    // Both companies store a logo under the same file name, which lets the end of the test tell
    // A's object from B's.
    const std::string logo = storeObject(*office, "A/company-logos/logo.png", "png", "company-logos");
    const std::string otherLogo =
        storeObject(*otherOffice, "B/company-logos/logo.png", "png", "company-logos");
    // Bills item-a and leaves item-a2 open, so there is an item of either kind when the company
    // goes.
    ASSERT_EQ(rpc(operatorApi(), "billing_issue_invoice", invoice(1, "1", "2026-01-10", {"item-a"})).status,
              200);
    ASSERT_EQ(office
                  ->post("/rest/v1/bug_reports",
                         QJsonObject{{"id", "r1"}, {"company_code", "A"}, {"role", "office"}, {"note", "n"}})
                  .status,
              201);

    // Deleting the company row is the whole request; all effects checked below follow from it.
    ASSERT_EQ(operatorApi().del("/rest/v1/company_licenses?company_code=eq.A").status, 204);

    // Its accounts are gone: open sessions end, sign-ins are refused.
    EXPECT_EQ(office->get("/rest/v1/clients").status, 401);
    for (const auto &[email, password] : {std::pair{officeEmail("A"), std::string("office-pass-A")},
                                          std::pair{technicianEmail("A"), std::string("technician-pass-A")},
                                          std::pair{clientEmail("A"), std::string("client-pass-A")}}) {
        // One attempt per account stays far below the rate limit, so 401 means that the
        // credentials are no longer known.
        EXPECT_EQ(anonymous->provision(email, password, "A").status, 401) << email;
    }
    for (const char *table : {"clients", "technicians", "interventions", "company_billing_profiles",
                              "bug_reports", "legal_acceptances"}) {
        EXPECT_TRUE(
            operatorApi().get(std::string("/rest/v1/") + table + "?company_code=eq.A").array().isEmpty())
            << table;
        // B has no reports or acceptances in this test, so only the other tables can show that its
        // rows survived.
        if (std::string(table) != "bug_reports" && std::string(table) != "legal_acceptances") {
            EXPECT_FALSE(
                operatorApi().get(std::string("/rest/v1/") + table + "?company_code=eq.B").array().isEmpty())
                << table;
        }
    }
    // Looked up by its id, as it was seeded without a company code to filter by.
    EXPECT_TRUE(operatorApi().get("/rest/v1/intervention_activities?id=eq.111").array().isEmpty());
    EXPECT_EQ(operatorApi().get("/rest/v1/invoices?company_code=eq.A").array().size(), 1);
    // The open item stays along with the invoiced one, so the billing data outlives the company as
    // a whole.
    EXPECT_EQ(operatorApi().get("/rest/v1/billing_items?company_code=eq.A").array().size(), 2);

    const auto fetch = [&](const std::string &path) {
        return operatorApi()
            .post("/functions/v1/vantoro-files", QJsonObject{{"action", "download-url"},
                                                             {"bucket", "company-logos"},
                                                             {"path", QString::fromStdString(path)}})
            .status;
    };
    // The operator may fetch logs and logos of any company, so 404 means that the object is gone
    // and not that access is refused.
    EXPECT_EQ(fetch(logo), 404);
    EXPECT_EQ(fetch(otherLogo), 200);
    const std::string dataDir = standInEnv()["VANTORO_DEVBACKEND_DATA_DIR"];
    // With an empty directory the next path would be "/objects/A", which hardly exists anywhere,
    // and the check for its absence would pass without meaning.
    ASSERT_FALSE(dataDir.empty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dataDir + "/objects/A")));
    // An object lies on disk under its own path below "objects", so the path returned by
    // storeObject can be appended as it is.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dataDir + "/objects/" + otherLogo)));
    EXPECT_FALSE(otherOffice->signIn(officeEmail("B"), "office-pass-B", "B").empty());
}

TEST_F(CompanyBackendTest, BulkInsertsWithNamedColumnsAndExactCounts)
{
    // Builds a row from its id, for example 301 with the name "C301", and lets the extra keys
    // replace or add fields. The name hides the fixture's client within this test.
    const auto client = [](qint64 id, QJsonObject extra = {}) {
        QJsonObject row{{"id", id}, {"company_code", "A"}, {"name", QString("C%1").arg(id)}};
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            row.insert(it.key(), it.value());
        }
        return row;
    };
    // Objects with different keys: the named columns are written, a missing
    // one as null (or, asked for, its default), other keys are ignored.
    const struct {
        // The cases run in order and share ids. A refused insert stores none of its rows: 305
        // fails together with 306, whose missing notice_hours would become null, and the same pair
        // is accepted next with missing=default. Without "columns", rows with different keys are
        // refused. The last case merges into 301 and 302, which exist by then.
        const char *query;
        httplib::Headers headers;
        QJsonArray rows;
        int status;
    } inserts[] = {
        {"?columns=id,company_code,name,city",
         {},
         QJsonArray{client(301, {{"city", "Roma"}}), client(302, {{"bogus", 1}})},
         201},
        {"", {}, QJsonArray{client(303, {{"city", "Roma"}}), client(304)}, 400},
        {"?columns=id,company_code,name,notice_hours",
         {},
         QJsonArray{client(305, {{"notice_hours", 48}}), client(306)},
         400},
        {"?columns=id,company_code,name,notice_hours",
         {{"Prefer", "missing=default"}},
         QJsonArray{client(305, {{"notice_hours", 48}}), client(306)},
         201},
        {"?columns=id,company_code,name,nope", {}, QJsonArray{client(307)}, 400},
        {"?columns=id,company_code,name,city&on_conflict=id",
         {{"Prefer", "resolution=merge-duplicates"}},
         QJsonArray{client(301, {{"city", "Milano"}}), client(302)},
         201},
    };
    for (const auto &insert : inserts) {
        // Uses send, not post, since the body is a list of rows and the headers vary by case.
        const HttpResult result = office->send("POST", std::string("/rest/v1/clients") + insert.query,
                                               compactJson(insert.rows), insert.headers);
        EXPECT_EQ(result.status, insert.status) << insert.query << ": " << result.body;
    }
    const auto row = [&](qint64 id) {
        return office->get("/rest/v1/clients?id=eq." + std::to_string(id)).array().at(0).toObject();
    };
    EXPECT_EQ(row(301)["city"], "Milano");
    EXPECT_EQ(row(301)["name"], "C301");
    EXPECT_TRUE(row(302)["city"].isNull());
    EXPECT_EQ(row(305)["notice_hours"].toInteger(), 48);
    // The default of the column, filled in because the row left the key out; 305 keeps the 48 it
    // named.
    EXPECT_EQ(row(306)["notice_hours"].toInteger(), 24);

    // A's clients are now 102 and 301, 302, 305, 306.
    const httplib::Headers exact = {{"Prefer", "count=exact"}};
    // The range reads first-last/total, counted from 0: a limit of 2 among five clients gives
    // "0-1/5", a single match "0-0/1", and no rows "*" in place of the positions. Without
    // count=exact the total is not worked out and shows as "*".
    const struct {
        const char *method;
        const char *query;
        httplib::Headers headers;
        int status;
        const char *range;
    } reads[] = {
        {"GET", "?order=id.asc&limit=2", exact, 206, "0-1/5"},
        {"HEAD", "?order=id.asc&limit=2", exact, 206, "0-1/5"},
        {"GET", "?order=id.asc&limit=2&offset=3", exact, 200, "3-4/5"},
        {"GET", "?city=eq.Milano", exact, 200, "0-0/1"},
        {"GET", "?offset=10", exact, 200, "*/5"},
        {"GET", "?limit=2", {}, 200, "0-1/*"},
    };
    for (const auto &read : reads) {
        const HttpResult result =
            office->send(read.method, std::string("/rest/v1/clients") + read.query, {}, read.headers);
        EXPECT_EQ(result.status, read.status) << read.method << read.query;
        // A missing or repeated header becomes an empty string, which matches no expected range.
        // The case then fails plainly, and find() is not dereferenced when there is nothing to
        // find.
        EXPECT_EQ(result.headers.count("Content-Range") == 1 ? result.headers.find("Content-Range")->second
                                                             : "",
                  read.range)
            << read.method << read.query;
        // HEAD must give the same status and range as the GET above it, but no rows.
        if (std::string(read.method) == "HEAD") {
            EXPECT_TRUE(result.body.empty());
        }
    }
}

} // namespace
