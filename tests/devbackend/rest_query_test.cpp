// REST selects of the stand-in: filters, ordering, paging, the "in" filter
// over many ids, single-object reads, error shapes and date-time round trips.
#include "devbackend/devbackend_fixture.h"

#include <QUrl>
#include <set>
#include <vector>

using namespace devbackend_testing;

namespace {

// Encodes what a URL query must not carry raw (blanks, quotes, non-ASCII),
// leaving the filter syntax readable.
std::string encodeQuery(const std::string &query)
{
    // The listed characters stay raw because they separate parameters or belong to the filter
    // syntax. A "%" is encoded as well, so callers must pass plain text; an escape already in the
    // query would be encoded twice.
    return QUrl::toPercentEncoding(QByteArray::fromStdString(query), "=&,()*:").toStdString();
}

// Row order is kept, so the result can be compared with an expected order as well as an expected
// selection. A row without an integer id shows up as 0 instead of being dropped.
std::vector<qint64> ids(const QJsonArray &rows)
{
    std::vector<qint64> out;
    for (const QJsonValue &row : rows) {
        out.push_back(row.toObject().value("id").toInteger());
    }
    return out;
}

// City, latitude and notes are passed as JSON values so that a row can hold null in them.
QJsonObject client(qint64 id, const char *name, const QJsonValue &city, const QJsonValue &latitude,
                   int noticeHours, const QJsonValue &notes)
{
    return QJsonObject{{"id", id},      {"company_code", "A"},  {"name", name},
                       {"city", city},  {"latitude", latitude}, {"notice_hours", noticeHours},
                       {"notes", notes}};
}

class RestQueryTest : public DevBackendTest {
protected:
    // The expected ids in this file depend on these rows. Two share Roma, two share 24 notice
    // hours, row 3 has neither city nor latitude, and some names and notes hold a comma,
    // parentheses or a quote, which the filter syntax must not misread. A changed value can alter
    // several tests.
    void seedClients()
    {
        const QJsonValue null(QJsonValue::Null);
        seed("clients", QJsonArray{client(1, "Alfa", "Roma", 41.9, 24, null),
                                   client(2, "Beta", "Milano", 45.4, 48, "x,y"),
                                   client(3, "Gamma", null, null, 12, "(paren)"),
                                   client(4, "Delta", "Roma", 40.0, 72, "quote\"d"),
                                   client(5, "Epsilon, Jr", "Torino", 45.0, 24, null)});
    }

    std::vector<qint64> select(const std::string &query)
    {
        const HttpResult result = operatorApi().get("/rest/v1/clients?" + encodeQuery(query));
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. The test
        // therefore goes on after a wrong status, with the query and the answer in the message.
        EXPECT_EQ(result.status, 200) << query << ": " << result.body;
        return ids(result.array());
    }
};

TEST_F(RestQueryTest, FiltersSelectTheMatchingRows)
{
    seedClients();
    // Worked examples: in or=(and(city.eq.Roma,notice_hours.gt.30),name.eq.Beta), Roma gives rows
    // 1 and 4, 24 hours rules out row 1, and Beta adds row 2. In
    // not.or=(city.eq.Roma,city.is.null), row 3 is left out because its null city makes the inner
    // group true. An empty in.() list is a valid query that matches nothing.
    const struct {
        std::string filter;
        std::vector<qint64> expected;
    } cases[] = {
        {"city=eq.Roma", {1, 4}},
        {"city=neq.Roma", {2, 5}}, // NULL is neither equal nor unequal
        {"notice_hours=gt.24", {2, 4}},
        {"notice_hours=lte.24", {1, 3, 5}},
        {"latitude=gte.45", {2, 5}},
        {"latitude=lt.41", {4}},
        {"city=is.null", {3}},
        {"city=not.is.null", {1, 2, 4, 5}},
        {"id=in.(2,4,99)", {2, 4}},
        {"id=not.in.(2,4)", {1, 3, 5}},
        {"id=in.()", {}},
        {"name=in.(\"Epsilon, Jr\",Alfa)", {1, 5}},
        {"notes=eq.x,y", {2}},
        {"city=eq.Roma&notice_hours=lt.50", {1}},
        {"or=(city.eq.Torino,notice_hours.eq.12)", {3, 5}},
        {"or=(and(city.eq.Roma,notice_hours.gt.30),name.eq.Beta)", {2, 4}},
        {"or=(notes.eq.\"x,y\",notes.eq.\"(paren)\",notes.eq.\"quote\\\"d\")", {2, 3, 4}},
        {"or=(id.in.(1,2),city.is.null)", {1, 2, 3}},
        {"not.or=(city.eq.Roma,city.is.null)", {2, 5}},
        {"and=(notice_hours.gte.24,or(city.eq.Milano,city.eq.Torino))", {2, 5}},
    };
    for (const auto &c : cases) {
        // The order is added because SQL promises none without it, and the comparison depends on
        // position.
        EXPECT_EQ(select(c.filter + "&order=id.asc"), c.expected) << c.filter;
    }
}

TEST_F(RestQueryTest, OrdersWithNullsWhereAsked)
{
    seedClients();
    // The latitudes are 45.4, 45.0, 41.9 and 40.0 for rows 2, 5, 1 and 4, with the null row 3
    // placed last as asked. The next check is the exact reverse.
    EXPECT_EQ(select("order=latitude.desc.nullslast"), (std::vector<qint64>{2, 5, 1, 4, 3}));
    EXPECT_EQ(select("order=latitude.asc.nullsfirst"), (std::vector<qint64>{3, 4, 1, 5, 2}));
    // The second key settles ties: both Roma rows compare equal by city, so id.desc puts 4 before
    // 1.
    EXPECT_EQ(select("order=city.asc.nullslast,id.desc"), (std::vector<qint64>{2, 4, 1, 5, 3}));
    // By notice hours the full order is 4, 2, 1, 5, 3, with ids deciding between the two rows at
    // 24. Offset 1 skips row 4 and limit 2 takes the next two, so the offset applies after
    // sorting.
    EXPECT_EQ(select("order=notice_hours.desc,id.asc&limit=2&offset=1"), (std::vector<qint64>{2, 1}));
    EXPECT_EQ(select("select=id,name&order=id.desc&limit=2"), (std::vector<qint64>{5, 4}));
}

TEST_F(RestQueryTest, PagesThroughManyRowsWithLimitAndOffset)
{
    QJsonArray rows;
    std::set<qint64> all;
    for (qint64 i = 0; i < 2500; ++i) {
        // The ids do not fit in 32 bits, so a narrowing anywhere on the way would show up in the
        // comparison below.
        const qint64 id = 1'000'000'000'000LL + i * 7919; // large, unordered-looking ids
        all.insert(id);
        rows.append(QJsonObject{{"id", id}, {"company_code", "A"}, {"client_name", "Cliente"}});
    }
    seed("interventions", rows);

    std::vector<qint64> paged;
    // 2,500 rows make two full pages and one of 500. The fourth request starts at offset 3000,
    // past the end, and must still answer 200 with an empty array, not an error.
    const std::vector<std::size_t> expectedSizes = {1000, 1000, 500, 0};
    for (std::size_t page = 0; page < expectedSizes.size(); ++page) {
        const HttpResult result = operatorApi().get("/rest/v1/interventions?select=id&company_code=eq.A"
                                                    "&order=id.desc.nullslast&limit=1000&offset=" +
                                                    std::to_string(page * 1000));
        ASSERT_EQ(result.status, 200) << result.body;
        const std::vector<qint64> pageIds = ids(result.array());
        EXPECT_EQ(pageIds.size(), expectedSizes[page]) << "page " << page;
        paged.insert(paged.end(), pageIds.begin(), pageIds.end());
    }
    // Ascending when read backwards means descending overall, but equal neighbours would pass. The
    // set comparison shows that no row is missing or foreign, and the size check that none came
    // twice.
    EXPECT_TRUE(std::is_sorted(paged.rbegin(), paged.rend()));
    EXPECT_EQ(std::set<qint64>(paged.begin(), paged.end()), all);
    EXPECT_EQ(paged.size(), all.size());

    // Without a limit one answer carries at most the server's 1,000 rows.
    EXPECT_EQ(operatorApi().get("/rest/v1/interventions?select=id").array().size(), 1000);
}

TEST_F(RestQueryTest, InFilterTakes150Ids)
{
    QJsonArray interventions;
    QJsonArray activities;
    std::vector<qint64> interventionIds;
    // There are 200 pairs but the filter names the first 150, so an ignored filter would return 50
    // rows too many. Each activity belongs to one intervention, which makes the expected number of
    // rows equal to the number of ids.
    for (qint64 i = 0; i < 200; ++i) {
        const qint64 id = 5'000'000'000LL + i;
        interventionIds.push_back(id);
        interventions.append(QJsonObject{{"id", id}, {"company_code", "A"}, {"client_name", "C"}});
        activities.append(
            QJsonObject{{"id", 9'000'000'000LL + i}, {"intervention_id", id}, {"activity_type", "altro"}});
    }
    seed("interventions", interventions);
    seed("intervention_activities", activities);

    std::string list;
    std::set<qint64> wanted;
    for (std::size_t i = 0; i < 150; ++i) {
        list += (i == 0 ? "" : ",") + std::to_string(interventionIds[i]);
        wanted.insert(interventionIds[i]);
    }
    const HttpResult result =
        operatorApi().get("/rest/v1/intervention_activities?select=*&intervention_id=in.(" + list +
                          ")&order=id.desc.nullslast&offset=0&limit=1000");
    ASSERT_EQ(result.status, 200) << result.body;
    std::set<qint64> found;
    for (const QJsonValue &row : result.array()) {
        found.insert(row.toObject().value("intervention_id").toInteger());
    }
    // The count is checked apart from the set, because a set would hide a row that was returned
    // twice.
    EXPECT_EQ(result.array().size(), 150);
    EXPECT_EQ(found, wanted);
}

TEST_F(RestQueryTest, SingleObjectReadsNeedExactlyOneRow)
{
    seedClients();
    // This Accept type asks for a bare object in place of an array, which is why the answer below
    // is read with object().
    const httplib::Headers object = {{"Accept", "application/vnd.pgrst.object+json"}};

    const HttpResult one = operatorApi().get("/rest/v1/clients?id=eq.2", object);
    EXPECT_EQ(one.status, 200);
    EXPECT_EQ(one.object().value("name").toString(), "Beta");

    // The first query matches no row and the second matches rows 1 and 4. Both get the same status
    // and code, so a client cannot tell none from several by these alone.
    for (const char *query : {"id=eq.99", "city=eq.Roma"}) {
        const HttpResult result = operatorApi().get(std::string("/rest/v1/clients?") + query, object);
        EXPECT_EQ(result.status, 406) << query;
        EXPECT_EQ(result.object().value("code").toString(), "PGRST116") << query;
    }
}

TEST_F(RestQueryTest, ErrorsCarryCodeMessageDetailsAndHint)
{
    seedClients();
    // PGRST codes are for requests refused in PostgREST's terms, while the five-character ones are
    // PostgreSQL's own: unknown column, malformed value, duplicate key and missing required value.
    // The PGRST102 case sends two objects with different keys. The duplicate key case relies on
    // the seeded row with id 1.
    const struct {
        std::string method;
        std::string path;
        QJsonValue body;
        int status;
        const char *code;
    } cases[] = {
        {"GET", "/rest/v1/no_such_table", {}, 404, "PGRST205"},
        {"POST", "/rest/v1/clients", QJsonObject{{"id", 9}, {"name", "n"}, {"no_such_column", 1}}, 400,
         "PGRST204"},
        {"POST", "/rest/v1/clients",
         QJsonArray{QJsonObject{{"id", 9}, {"name", "n"}}, QJsonObject{{"id", 10}}}, 400, "PGRST102"},
        {"POST", "/rest/v1/rpc/no_such_function", QJsonObject{}, 404, "PGRST202"},
        {"POST", "/rest/v1/rpc/current_session_is_valid", QJsonObject{{"unexpected", 1}}, 404, "PGRST202"},
        {"GET", "/rest/v1/clients?no_such_column=eq.1", {}, 400, "42703"},
        {"GET", "/rest/v1/clients?order=no_such_column.desc", {}, 400, "42703"},
        {"GET", "/rest/v1/clients?id=like.1", {}, 400, "PGRST100"},
        {"GET", "/rest/v1/clients?or=(id.eq.1", {}, 400, "PGRST100"},
        {"GET", "/rest/v1/clients?limit=-1", {}, 400, "PGRST100"},
        {"GET", "/rest/v1/clients?id=eq.abc", {}, 400, "22P02"},
        {"POST", "/rest/v1/clients", QJsonObject{{"id", 1}, {"company_code", "A"}, {"name", "again"}}, 409,
         "23505"},
        {"POST", "/rest/v1/clients", QJsonObject{{"id", 11}, {"company_code", "A"}}, 400, "23502"},
    };
    for (const auto &c : cases) {
        const HttpResult result =
            operatorApi().send(c.method, c.path, c.method == "GET" ? std::string() : compactJson(c.body));
        EXPECT_EQ(result.status, c.status) << c.method << " " << c.path << ": " << result.body;
        const QJsonObject error = result.object();
        EXPECT_EQ(error.value("code").toString(), c.code) << c.path;
        EXPECT_FALSE(error.value("message").toString().isEmpty()) << c.path;
        // Both keys must be present, but their values may be null.
        EXPECT_TRUE(error.contains("details") && error.contains("hint")) << c.path;
    }
}

TEST_F(RestQueryTest, LocalDateTimesRoundTripWithoutZoneShift)
{
    // Stored as local date-times: no zone is added or applied, also to an
    // hour that daylight saving skips in many zones. The answer drops
    // trailing zeros of the fraction, as the hosted backend does.
    const struct {
        QString written;
        QString read;
    } cases[] = {
        {"2025-03-14T09:30:00.250", "2025-03-14T09:30:00.25"},
        {"2025-03-30T02:30:00.000", "2025-03-30T02:30:00"},
        {"1999-12-31T23:59:59.999", "1999-12-31T23:59:59.999"},
    };
    QJsonArray rows;
    qint64 id = 1;
    // Ids count up from 1 in table order, so reading back with order=id.asc puts row i next to
    // cases[i].
    for (const auto &c : cases) {
        rows.append(QJsonObject{
            {"id", id++}, {"company_code", "A"}, {"client_name", "C"}, {"scheduled_at", c.written}});
    }
    seed("interventions", rows);

    const QJsonArray read =
        operatorApi().get("/rest/v1/interventions?select=id,scheduled_at&order=id.asc").array();
    // ASSERT guards the loop, which uses the row number as an index into the three cases and would
    // run past them if more rows came back.
    ASSERT_EQ(read.size(), 3);
    for (qsizetype i = 0; i < read.size(); ++i) {
        const QString text = read.at(i).toObject().value("scheduled_at").toString();
        EXPECT_EQ(text, cases[i].read);
    }
    // Filters take the same text form.
    EXPECT_EQ(
        operatorApi().get("/rest/v1/interventions?scheduled_at=eq.2025-03-14T09:30:00.250").array().size(),
        1);
}

} // namespace
