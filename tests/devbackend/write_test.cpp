// REST writes of the stand-in: upserts that keep what the body leaves out,
// on-conflict upserts that replace the id, plain inserts, updates and deletes.
#include "devbackend/devbackend_fixture.h"

using namespace devbackend_testing;

namespace {

// This preference makes a POST an upsert: a row whose key exists already is merged with the body
// instead of being refused.
const httplib::Headers kMerge = {{"Prefer", "resolution=merge-duplicates"}};
const httplib::Headers kMergeReturning = {{"Prefer", "resolution=merge-duplicates,return=representation"}};

class WriteTest : public DevBackendTest {
protected:
    // The company has to exist before its office can sign in. A fatal assertion inside seedCompany
    // would only leave that function, so the macro repeats the check here and stops before signing
    // in against a half-seeded company.
    void prepare() override
    {
        ASSERT_NO_FATAL_FAILURE(seedCompany("A", 100));
        signInOfficeOf("A");
    }

    QJsonObject row(const std::string &table, qint64 id)
    {
        // The read goes through the operator's client, apart from the signed-in client that did
        // the write. The Accept type asks PostgREST-style for one object instead of an array,
        // which is an error unless exactly one row matches, so a missing id fails the status check
        // below.
        const HttpResult result = operatorApi().get("/rest/v1/" + table + "?id=eq." + std::to_string(id),
                                                    {{"Accept", "application/vnd.pgrst.object+json"}});
        EXPECT_EQ(result.status, 200) << result.body;
        return result.object();
    }
};

TEST_F(WriteTest, UpsertWithPartialBodyKeepsTheOmittedColumns)
{
    // login_password and language are the two columns the later body omits; their values here are
    // what must survive.
    seed("clients", QJsonArray{QJsonObject{{"id", 500},
                                           {"company_code", "A"},
                                           {"name", "Bar Roma"},
                                           {"login_email", "bar@a.example"},
                                           {"login_password", "pbkdf2$1$c2FsdA==$a2V5"},
                                           {"notes", "old notes"},
                                           {"language", "it"}}});

    // The program leaves out the password when none was typed and the
    // language when none is chosen.
    const HttpResult result = api().post("/rest/v1/clients",
                                         QJsonObject{{"id", 500},
                                                     {"company_code", "A"},
                                                     {"name", "Bar Roma Centro"},
                                                     {"login_email", "bar@a.example"},
                                                     {"notes", QJsonValue::Null},
                                                     {"notice_hours", 48}},
                                         kMerge);
    // The answer is 201 although row 500 existed already and was only merged.
    ASSERT_EQ(result.status, 201) << result.body;
    EXPECT_TRUE(result.body.empty()); // return=minimal is the default

    const QJsonObject stored = row("clients", 500);
    EXPECT_EQ(stored.value("name").toString(), "Bar Roma Centro");
    // A null that is sent differs from a column that is left out: notes goes from "old notes" to
    // null, while language, absent from the body, stays "it".
    EXPECT_TRUE(stored.value("notes").isNull());
    EXPECT_EQ(stored.value("notice_hours").toInteger(), 48);
    EXPECT_EQ(stored.value("login_password").toString(), "pbkdf2$1$c2FsdA==$a2V5");
    EXPECT_EQ(stored.value("language").toString(), "it");

    // A batch upsert inserts what is new and merges what exists.
    const HttpResult batch =
        api().post("/rest/v1/clients",
                   QJsonArray{QJsonObject{{"id", 500}, {"company_code", "A"}, {"name", "Bar"}},
                              QJsonObject{{"id", 501}, {"company_code", "A"}, {"name", "Nuovo"}}},
                   kMergeReturning);
    ASSERT_EQ(batch.status, 201) << batch.body;
    // Both rows come back, the merged one and the inserted one, because this call asked for
    // return=representation.
    EXPECT_EQ(batch.array().size(), 2);
    EXPECT_EQ(row("clients", 500).value("language").toString(), "it");
    // Neither object in the batch names notice_hours. Row 501 is new and so takes the default 24;
    // a merged row such as 500 has no defaults applied to its omitted columns, as its language on
    // the line above shows.
    EXPECT_EQ(row("clients", 501).value("notice_hours").toInteger(), 24); // column default
}

TEST_F(WriteTest, OnConflictUpsertByCompanyCodeReplacesTheId)
{
    // The stored id differs from the posted one on purpose: -5 and 777 would never meet on the id,
    // so only company_code can make the two rows conflict.
    seed("company_payroll_settings",
         QJsonArray{QJsonObject{
             {"id", -5}, {"company_code", "A"}, {"night_percent", 10.0}, {"holiday_percent", 20.0}}});

    const HttpResult result =
        api().post("/rest/v1/company_payroll_settings?on_conflict=company_code",
                   QJsonObject{{"id", 777}, {"company_code", "A"}, {"night_percent", 15.5}}, kMergeReturning);
    ASSERT_EQ(result.status, 201) << result.body;

    const QJsonArray rows = operatorApi().get("/rest/v1/company_payroll_settings?company_code=eq.A").array();
    // One row means the post was merged and not added beside the old one. It is an ASSERT because
    // rows.at(0) needs an element.
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject stored = rows.at(0).toObject();
    // The id is treated like the other columns in the body: -5 becomes 777 and 10.0 becomes 15.5,
    // while the omitted holiday_percent keeps 20.0.
    EXPECT_EQ(stored.value("id").toInteger(), 777);
    EXPECT_EQ(stored.value("night_percent").toDouble(), 15.5);
    EXPECT_EQ(stored.value("holiday_percent").toDouble(), 20.0);
}

TEST_F(WriteTest, InsertsWithoutResolutionRefuseExistingRows)
{
    const QJsonObject vehicle{{"id", 900}, {"company_code", "A"}, {"plate", "AB123CD"}};
    ASSERT_EQ(api().post("/rest/v1/company_vehicles", vehicle).status, 201);

    const HttpResult again = api().post("/rest/v1/company_vehicles",
                                        QJsonObject{{"id", 900}, {"company_code", "A"}, {"plate", "ZZ"}});
    // With no resolution preference an existing id is a conflict. 23505 is PostgreSQL's code for a
    // unique violation, passed on in the body of the 409.
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.object().value("code").toString(), "23505");

    const HttpResult ignored = api().post("/rest/v1/company_vehicles",
                                          QJsonObject{{"id", 900}, {"company_code", "A"}, {"plate", "ZZ"}},
                                          {{"Prefer", "resolution=ignore-duplicates"}});
    // An ignored duplicate still answers 201, so the status alone does not tell whether the row
    // was written. The plate read back covers both attempts: neither the refused nor the ignored
    // "ZZ" replaced AB123CD.
    EXPECT_EQ(ignored.status, 201);
    EXPECT_EQ(row("company_vehicles", 900).value("plate").toString(), "AB123CD");
}

TEST_F(WriteTest, UpdatesAndDeletesFollowTheirFilters)
{
    // The rows are chosen so that each filter of the first update drops a different one:
    // make=eq.Fiat drops 3 and id=neq.2 drops 2, which leaves only 1.
    seed("company_vehicles",
         QJsonArray{QJsonObject{{"id", 1}, {"company_code", "A"}, {"plate", "P1"}, {"make", "Fiat"}},
                    QJsonObject{{"id", 2}, {"company_code", "A"}, {"plate", "P2"}, {"make", "Fiat"}},
                    QJsonObject{{"id", 3}, {"company_code", "A"}, {"plate", "P3"}, {"make", "Iveco"}}});

    const HttpResult updated =
        api().patch("/rest/v1/company_vehicles?make=eq.Fiat&id=neq.2", QJsonObject{{"notes", "tagliando"}},
                    {{"Prefer", "return=representation"}});
    ASSERT_EQ(updated.status, 200) << updated.body;
    ASSERT_EQ(updated.array().size(), 1);
    EXPECT_EQ(updated.array().at(0).toObject().value("id").toInteger(), 1);
    // Row 2 matches the make but not the id filter, so its untouched notes show that the filters
    // are joined with "and".
    EXPECT_TRUE(row("company_vehicles", 2).value("notes").isNull());
    // Without return=representation an update answers 204 and no rows, so the change is read back
    // separately.
    EXPECT_EQ(api().patch("/rest/v1/company_vehicles?id=eq.3", QJsonObject{{"model", "Daily"}}).status, 204);
    EXPECT_EQ(row("company_vehicles", 3).value("model").toString(), "Daily");

    EXPECT_EQ(api().del("/rest/v1/company_vehicles?id=eq.2&company_code=eq.A").status, 204);
    EXPECT_EQ(api().del("/rest/v1/company_vehicles?id=eq.2&company_code=eq.A").status,
              204); // nothing left: still 204
    // Three rows were seeded and one was deleted; the repeated delete took nothing more.
    EXPECT_EQ(operatorApi().get("/rest/v1/company_vehicles?select=id&order=id").array().size(), 2);
}

} // namespace
