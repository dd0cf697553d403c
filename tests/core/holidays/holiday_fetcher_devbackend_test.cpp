// The holiday fetcher against the stand-in's fakes of both services: which
// service answers, the errors and diagnostic lines of failures, the readings
// of both answer shapes, the subdivisions and their order, the 10 s limit on
// the fetcher's clock, and what reaches the services' addresses.
#include "core/holidays/holiday_fetcher.h"

#include "core/cloud/http_client.h"
#include "core/database/database_test_support.h"
#include "devbackend/devbackend_fixture.h"
#include "holiday_stand_in.h"
#include "support/fake_clock.h"
#include "support/task_driver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>
#include <ostream>

using namespace devbackend_testing;

// Prints a result when a comparison fails. GoogleTest finds PrintTo by argument-dependent lookup,
// so it stands at global scope and not in the unnamed namespace below. A missing subdivision
// prints as "-" and a missing error as "none".
static void PrintTo(const HolidayFetchResult &result, std::ostream *os)
{
    for (const FetchedHoliday &h : result.holidays) {
        *os << "\n  " << h.date.toString(Qt::ISODate).toStdString() << " \"" << h.name.toStdString() << "\" "
            << static_cast<int>(h.source) << " "
            << (h.subdivisionCode ? h.subdivisionCode->toStdString() : "-");
    }
    *os << "\n  error: " << (result.error ? result.error->toStdString() : "none");
}

namespace {

// The host as errors and diagnostic lines show it: the expected texts join it directly to ": ",
// with no port between them.
const QString kHost = QStringLiteral("127.0.0.1");

// An expected holiday of OpenHolidays. The name goes through fromUtf8 because the expectations
// hold accented letters, and no subdivision stands for an entry that comes without a regional
// code.
FetchedHoliday open(QDate date, const char *name, std::optional<QString> subdivision = std::nullopt)
{
    return {date, QString::fromUtf8(name), HolidaySource::openHolidays, std::move(subdivision)};
}

FetchedHoliday nager(QDate date, const char *name, std::optional<QString> subdivision = std::nullopt)
{
    return {date, QString::fromUtf8(name), HolidaySource::nager, std::move(subdivision)};
}

class HolidayFetcherTest : public DevBackendTest {
public:
    HolidayFetcher fetcher(Clock *clock = nullptr)
    {
        const QString base = QString::fromStdString(api().env().url);
        return HolidayFetcher(base + "/openholidays", base + "/nager", nullptr, clock);
    }

    // Scripts what one service returns. The tests pass "body", "status" and "delayMs"; the
    // services are "openholidays", "nager" and "subdivisions".
    void answer(const char *service, QJsonObject answer)
    {
        holiday_stand_in::setAnswer(api(), service, answer);
    }
    QJsonArray queries() { return holiday_stand_in::queries(api()); }
    // The services in the order they were asked, repeats included, so comparing the list also
    // shows a request too many or a fallback that did not happen.
    QStringList services()
    {
        QStringList names;
        for (const QJsonValue &query : queries()) {
            names << query["service"].toString();
        }
        return names;
    }
    void forgetQueries() { holiday_stand_in::forget(api()); }
};

TEST_F(HolidayFetcherTest, FetchTakesOpenHolidaysFirstAndNagerOnlyWhenItGivesNothing)
{
    // Six entries of which four come out, in the order of the answer. An unreadable or missing
    // startDate drops the entry without an error, and a startDate with a time counts by its day:
    // "2026-08-15T00:00:00" becomes 15 August.
    const QJsonArray badNames = QJsonDocument::fromJson(R"([
        {"startDate": "2026-03-19", "name": []},
        {"startDate": "2026-06-29", "name": [{"language": "IT", "text": "  "}]},
        {"startDate": "2026-12-07", "name": [{"language": "IT", "text": " Sant'Ambrogio "}], "nationwide": false},
        {"startDate": "not a date", "name": [{"text": "Skipped"}]},
        {"name": [{"text": "No date"}]},
        {"startDate": "2026-08-15T00:00:00", "name": [{"text": "Ferragosto"}], "nationwide": true}
    ])")
                                    .array();
    // Five entries of which three come out. 1 May has a blank localName and takes "Labour Day", 2
    // May has neither name and becomes "Festività", 3 May has no localName field and takes its
    // name; the empty and the missing date are dropped.
    const QJsonArray nagerNames = QJsonDocument::fromJson(R"([
        {"date": "2026-05-01", "localName": " ", "name": "Labour Day", "counties": null},
        {"date": "2026-05-02", "localName": null, "name": "", "counties": []},
        {"date": "2026-05-03", "name": "English only"},
        {"date": "", "localName": "Skipped"},
        {"localName": "No date"}
    ])")
                                      .array();
    struct Case {
        const char *name;
        QString country;
        std::optional<QString> subdivision;
        std::function<void(HolidayFetcherTest &)> setUp;
        HolidayFetchResult expected;
        QStringList asked;
        // A diagnostic line expected, or empty for none.
        QString line;
    };
    // The failure text appears both in the returned error and in the diagnostic line, so the two
    // expectations share it.
    const QString notArray = QStringLiteral("the answer is not a JSON array");
    const Case cases[] = {
        {"OpenHolidays answers: Nager is never asked",
         " it ",
         std::nullopt,
         {},
         {{open({2026, 1, 1}, "Capodanno"), open({2026, 1, 6}, "Epifania"), open({2026, 4, 5}, "Pasqua"),
           open({2026, 4, 6}, "Lunedì dell'Angelo"), open({2026, 4, 25}, "Festa della Liberazione"),
           open({2026, 5, 1}, "Festa del Lavoro"), open({2026, 6, 2}, "Festa della Repubblica"),
           open({2026, 8, 15}, "Ferragosto"), open({2026, 11, 1}, "Ognissanti"),
           open({2026, 12, 8}, "Immacolata Concezione"), open({2026, 12, 25}, "Natale"),
           open({2026, 12, 26}, "Santo Stefano")},
          std::nullopt},
         {"openholidays"},
         {}},
        {"OpenHolidays lacks the regional entries: still not Nager",
         "DE",
         QStringLiteral("DE-BY"),
         [](HolidayFetcherTest &t) {
             // The Bavarian region is asked for, but the answer holds one nationwide entry. One
             // holiday is enough to keep Nager out, even if regional ones may be missing.
             t.answer("openholidays",
                      {{"body", QJsonArray{QJsonObject{{"startDate", "2026-01-01"},
                                                       {"name", QJsonArray{QJsonObject{{"text", "Neujahr"}}}},
                                                       {"nationwide", true}}}}});
         },
         {{open({2026, 1, 1}, "Neujahr")}, std::nullopt},
         {"openholidays"},
         {}},
        {"an empty list and Nager 404: Nager's error",
         "XX",
         std::nullopt,
         {},
         {{}, kHost + ": HTTP 404"},
         {"openholidays", "nager"},
         {}},
        {"both fail: OpenHolidays' error",
         "IT",
         std::nullopt,
         [](HolidayFetcherTest &t) {
             // The statuses differ so that the result tells whose error is returned: 503 comes
             // from the first service, 500 from the second. An HTTP status alone writes no
             // diagnostic line, hence the empty line.
             t.answer("openholidays", {{"status", 503}, {"body", QJsonObject{{"title", "down"}}}});
             t.answer("nager", {{"status", 500}});
         },
         {{}, kHost + ": HTTP 503"},
         {"openholidays", "nager"},
         {}},
        {"a body that is no array: its failure and line, then Nager",
         "IT",
         std::nullopt,
         [](HolidayFetcherTest &t) {
             // The array sits inside an object, which does not count: the top level itself must be
             // an array. Nager fails too, so that no holidays from it replace the first error.
             t.answer("openholidays", {{"body", QJsonObject{{"holidays", QJsonArray{}}}}});
             t.answer("nager", {{"status", 502}});
         },
         {{}, kHost + ": " + notArray},
         {"openholidays", "nager"},
         "[Festività] 127.0.0.1 non utilizzabile: " + notArray},
        {"a body that is no JSON at all",
         "IT",
         std::nullopt,
         [](HolidayFetcherTest &t) {
             // The expected error is left out here because the text goes on after "invalid JSON"
             // as the parser words it. The loop checks the beginning and then compares the line
             // with the error actually returned.
             t.answer("openholidays", {{"body", "<html>captive portal</html>"}});
             t.answer("nager", {{"status", 502}});
         },
         {{}, std::nullopt},
         {"openholidays", "nager"},
         "[Festività] 127.0.0.1 non utilizzabile: invalid JSON"},
        {"OpenHolidays names: Festività for none or blank, untrimmed text, regional code as asked",
         "IT",
         QStringLiteral("IT-25"),
         [badNames](HolidayFetcherTest &t) {
             // 7 December says nationwide false and so gets the code asked for, IT-25. The first
             // two entries leave the field out and come without a code, as does the nationwide
             // one.
             t.answer("openholidays", {{"body", badNames}});
         },
         {{open({2026, 3, 19}, "Festività"), open({2026, 6, 29}, "Festività"),
           open({2026, 12, 7}, " Sant'Ambrogio ", QStringLiteral("IT-25")),
           open({2026, 8, 15}, "Ferragosto")},
          std::nullopt},
         {"openholidays"},
         {}},
        {"Nager names: blank local name, then name, then Festività; counties [] keeps the code asked",
         "IT",
         std::nullopt,
         [nagerNames](HolidayFetcherTest &t) {
             // The empty list is a valid answer but gives no holidays, so Nager is asked. With no
             // subdivision requested, counties that are null, empty or absent all let the entry
             // through.
             t.answer("openholidays", {{"body", QJsonArray{}}});
             t.answer("nager", {{"body", nagerNames}});
         },
         {{nager({2026, 5, 1}, "Labour Day"), nager({2026, 5, 2}, "Festività"),
           nager({2026, 5, 3}, "English only")},
          std::nullopt},
         {"openholidays", "nager"},
         {}},
        {"Nager without a subdivision: regional entries dropped, an empty answer is no error",
         "de",
         std::nullopt,
         [](HolidayFetcherTest &t) {
             t.answer("openholidays", {{"body", QJsonArray{}}});
         },
         {{nager({2026, 1, 1}, "Neujahr"), nager({2026, 4, 3}, "Karfreitag"),
           nager({2026, 4, 6}, "Ostermontag"), nager({2026, 5, 1}, "Tag der Arbeit"),
           nager({2026, 5, 14}, "Christi Himmelfahrt"), nager({2026, 5, 25}, "Pfingstmontag"),
           nager({2026, 10, 3}, "Tag der Deutschen Einheit"), nager({2026, 12, 25}, "Erster Weihnachtstag"),
           nager({2026, 12, 26}, "Zweiter Weihnachtstag")},
          std::nullopt},
         {"openholidays", "nager"},
         {}},
        {"Nager for one county: its regional entries with the code, nationwide ones without",
         "DE",
         QStringLiteral("DE-SL"),
         [](HolidayFetcherTest &t) {
             // The same nine nationwide holidays as in the case before, plus the three of
             // Saarland, which makes twelve. Those three carry DE-SL, so a caller can tell
             // regional days from nationwide ones.
             t.answer("openholidays", {{"body", QJsonArray{}}});
         },
         {{nager({2026, 1, 1}, "Neujahr"), nager({2026, 4, 3}, "Karfreitag"),
           nager({2026, 4, 6}, "Ostermontag"), nager({2026, 5, 1}, "Tag der Arbeit"),
           nager({2026, 5, 14}, "Christi Himmelfahrt"), nager({2026, 5, 25}, "Pfingstmontag"),
           nager({2026, 6, 4}, "Fronleichnam", QStringLiteral("DE-SL")),
           nager({2026, 8, 15}, "Mariä Himmelfahrt", QStringLiteral("DE-SL")),
           nager({2026, 10, 3}, "Tag der Deutschen Einheit"),
           nager({2026, 11, 1}, "Allerheiligen", QStringLiteral("DE-SL")),
           nager({2026, 12, 25}, "Erster Weihnachtstag"), nager({2026, 12, 26}, "Zweiter Weihnachtstag")},
          std::nullopt},
         {"openholidays", "nager"},
         {}},
        {"Nager answers empty after OpenHolidays failed: the empty answer stands",
         "IT",
         std::nullopt,
         [](HolidayFetcherTest &t) {
             // Unlike the case where both fail, Nager succeeds here. Its empty list replaces the
             // 500 of OpenHolidays, and the caller sees a year without holidays instead of an
             // error.
             t.answer("openholidays", {{"status", 500}});
             t.answer("nager", {{"body", QJsonArray{}}});
         },
         {{}, std::nullopt},
         {"openholidays", "nager"},
         {}},
        {"a country that is not two ASCII letters asks nobody",
         "I1",
         std::nullopt,
         {},
         {{}, kHost + ": not a two-letter country code"},
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        forgetQueries();
        if (c.setUp) {
            c.setUp(*this);
        }
        // The capture starts after setUp and just before the fetch, so it holds the lines of this
        // case alone.
        MessageCapture capture;
        const HolidayFetchResult result = awaitTask(fetcher().fetch(c.country, c.subdivision, 2026));
        if (c.line.isEmpty()) {
            // The whole result is compared: dates, names, sources, codes and order, and the error
            // as well.
            EXPECT_EQ(result, c.expected);
            EXPECT_TRUE(capture.lines().filter("[Festività]").isEmpty())
                << capture.lines().join("\n").toStdString();
        } else {
            EXPECT_TRUE(result.holidays.isEmpty());
            // The lines below dereference the error, so its absence has to end the test here.
            ASSERT_TRUE(result.error);
            // The error names the host and the failure, as the line does.
            EXPECT_TRUE(result.error->startsWith(kHost + ": ")) << result.error->toStdString();
            // A case without an expected error still requires one; it leaves the wording open.
            if (c.expected.error) {
                EXPECT_EQ(result.error, c.expected.error);
            }
            const QStringList lines = capture.lines().filter("[Festività]");
            // Exactly one line, although both services failed: Nager's 502 is an HTTP status and
            // writes none.
            ASSERT_EQ(lines.size(), 1) << capture.lines().join("\n").toStdString();
            EXPECT_TRUE(lines.first().startsWith(c.line)) << lines.first().toStdString();
            // Skips the host and the ": " after it: 9 + 2 = 11 characters, which leaves the bare
            // reason. The line must carry that same reason to its end, including the parser's
            // part.
            EXPECT_EQ(lines.first(),
                      "[Festività] 127.0.0.1 non utilizzabile: " + result.error->mid(kHost.size() + 2));
        }
        // For the country "I1" this list is empty: the code is refused before a request goes out.
        EXPECT_EQ(services(), c.asked);
    }
}

TEST_F(HolidayFetcherTest, RequestsCarryTheirValuesOnlyThroughTheQuery)
{
    // The value holds the characters that have a meaning in a URL. Pasted in raw, "&validTo="
    // would add a second end date, "+" could be read as a space and "#x" would be cut off as a
    // fragment.
    awaitTask(fetcher().fetch("de", QStringLiteral("DE-BY&validTo=1999-01-01+ #x"), 2027));
    awaitTask(fetcher().fetch("DE", QStringLiteral(""), 2027));
    const QJsonArray asked = queries();
    // One request for each fetch: OpenHolidays had holidays for 2027, so Nager was not asked. The
    // size also guards the indexing below.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0]["path"].toString(), "/openholidays/PublicHolidays");
    // Comparing the whole object also catches a parameter too many. The year 2027 becomes the
    // range from 1 January to 31 December, and the lower-case "de" arrives as "DE".
    EXPECT_EQ(asked[0]["query"].toObject(),
              (QJsonObject{{"countryIsoCode", "DE"},
                           {"languageIsoCode", "DE"},
                           {"validFrom", "2027-01-01"},
                           {"validTo", "2027-12-31"},
                           {"subdivisionCode", "DE-BY&validTo=1999-01-01+ #x"}}));
    // An empty subdivision is not sent.
    EXPECT_FALSE(asked[1]["query"].toObject().contains("subdivisionCode"));

    forgetQueries();
    // Nager is reached only when OpenHolidays gives nothing, so the empty list forces the second
    // request, read below at index 1.
    answer("openholidays", {{"body", QJsonArray{}}});
    awaitTask(fetcher().fetch("DE", std::nullopt, 2027));
    EXPECT_EQ(queries()[1].toObject()["path"].toString(), "/nager/api/v3/PublicHolidays/2027/DE");

    forgetQueries();
    // "ÄT" is two characters long once decoded from UTF-8, so it is refused for the letter outside
    // ASCII and not for its length.
    for (const char *country : {"", "D", "DEU", "D-", "ÄT", "1T"}) {
        EXPECT_TRUE(awaitTask(fetcher().subdivisions(QString::fromUtf8(country))).isEmpty()) << country;
    }
    // Checked once after the loop: none of the six codes may have caused a request to either
    // service.
    EXPECT_TRUE(queries().isEmpty());
}

TEST_F(HolidayFetcherTest, SubdivisionsComeByNameFromOpenHolidaysElseByCodeFromNagerCounties)
{
    // Five entries of which four come out. CH-BE has no name and CH-GE a blank one, so both go by
    // their code; an empty code gives way to isoCode, as for CH-AG; the entry with neither is
    // dropped, and the child CH-GE-1 is left out.
    const QJsonArray swiss = QJsonDocument::fromJson(R"([
        {"isoCode": "CH-ZH", "name": [{"language": "DE", "text": "Zürich"}]},
        {"code": "CH-BE", "name": []},
        {"code": "", "isoCode": "CH-AG", "name": [{"text": "Aargau"}]},
        {"code": "", "name": [{"text": "No code"}]},
        {"code": "CH-GE", "name": [{"text": " "}], "children": [{"code": "CH-GE-1"}]}
    ])")
                                 .array();
    // Nager has no list of regions, so they are gathered from the holidays. CH-BE appears twice
    // and counts once, the null adds nothing, and the result is CH-AG, CH-BE, CH-ZH.
    const QJsonArray counties = QJsonDocument::fromJson(R"([
        {"date": "2026-01-02", "localName": "Berchtoldstag", "counties": ["CH-ZH", "CH-BE"]},
        {"date": "2026-08-01", "localName": "Bundesfeier", "counties": null},
        {"date": "2026-12-26", "localName": "Stephanstag", "counties": ["CH-BE", "CH-AG"]}
    ])")
                                    .array();
    using Subdivisions = QList<HolidaySubdivision>;
    // codes and names are parallel: the entries at the same index belong to one subdivision.
    struct Case {
        const char *name;
        QString country;
        std::function<void(HolidayFetcherTest &)> setUp;
        QStringList codes;
        QStringList names;
        QStringList asked;
        QString line;
    };
    // The German list shows that the order follows the name: DE-BY comes before DE-BE because
    // Bayern precedes Berlin, while by code it would be the other way round.
    const Case cases[] = {
        {"the German states by name",
         "de",
         {},
         {"DE-BW", "DE-BY", "DE-BE", "DE-BB", "DE-HB", "DE-HH", "DE-HE", "DE-MV", "DE-NI", "DE-NW", "DE-RP",
          "DE-SL", "DE-SN", "DE-ST", "DE-SH", "DE-TH"},
         {"Baden-Württemberg", "Bayern", "Berlin", "Brandenburg", "Bremen", "Hamburg", "Hessen",
          "Mecklenburg-Vorpommern", "Niedersachsen", "Nordrhein-Westfalen", "Rheinland-Pfalz", "Saarland",
          "Sachsen", "Sachsen-Anhalt", "Schleswig-Holstein", "Thüringen"},
         {"subdivisions"},
         {}},
        {"isoCode without code, the code as the name, only the top level",
         "CH",
         [swiss](HolidayFetcherTest &t) {
             // By name, Aargau comes first and Zürich last, with the two nameless regions sorted
             // between them by the code that stands in for their name.
             t.answer("subdivisions", {{"body", swiss}});
         },
         {"CH-AG", "CH-BE", "CH-GE", "CH-ZH"},
         {"Aargau", "CH-BE", "CH-GE", "Zürich"},
         {"subdivisions"},
         {}},
        {"none from OpenHolidays: Nager's counties of this year, distinct, by code",
         "CH",
         [counties](HolidayFetcherTest &t) {
             t.answer("subdivisions", {{"body", QJsonArray{}}});
             t.answer("nager", {{"body", counties}});
         },
         {"CH-AG", "CH-BE", "CH-ZH"},
         {"CH-AG", "CH-BE", "CH-ZH"},
         {"subdivisions", "nager"},
         {}},
        {"an OpenHolidays failure falls through with its line",
         "CH",
         [counties](HolidayFetcherTest &t) {
             // An object instead of an array counts as a failure and is reported in the line, but
             // Nager's counties still make a full result.
             t.answer("subdivisions", {{"body", QJsonObject{}}});
             t.answer("nager", {{"body", counties}});
         },
         {"CH-AG", "CH-BE", "CH-ZH"},
         {"CH-AG", "CH-BE", "CH-ZH"},
         {"subdivisions", "nager"},
         "[Festività] sottodivisioni da 127.0.0.1 non utilizzabili: the answer is not a JSON array"},
        {"a status other than 200 on both: none",
         "IT",
         [](HolidayFetcherTest &t) {
             // The method returns a plain list with no place for an error, so two failing services
             // look to the caller like a country without regions. HTTP statuses write no line here
             // either.
             t.answer("subdivisions", {{"status", 500}});
             t.answer("nager", {{"status", 404}});
         },
         {},
         {},
         {"subdivisions", "nager"},
         {}},
        {"a country without regions", "IT", {}, {}, {}, {"subdivisions", "nager"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        forgetQueries();
        if (c.setUp) {
            c.setUp(*this);
        }
        MessageCapture capture;
        const Subdivisions subdivisions = awaitTask(fetcher().subdivisions(c.country));
        QStringList codes, names;
        for (const HolidaySubdivision &s : subdivisions) {
            codes << s.code;
            names << s.name;
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(services(), c.asked);
        const QStringList lines = capture.lines().filter("[Festività]");
        // Compares the complete list, so a case without a line also fails when one is written.
        EXPECT_EQ(lines, c.line.isEmpty() ? QStringList() : QStringList{c.line});
    }
    // The Nager fallback asks for the year of the fetcher's clock.
    const QJsonArray asked = queries();
    // The queries of the last case are still in the log, because forgetQueries runs at the start
    // of a case and not at its end. The last case must therefore be one that reaches Nager for IT.
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last()["path"].toString(),
              QStringLiteral("/nager/api/v3/PublicHolidays/%1/IT").arg(QDate::currentDate().year()));
}

TEST_F(HolidayFetcherTest, AnAnswerLaterThanTenSecondsOnTheClockEndsAsAnError)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    // The delay passes in real time while the limit runs on the fake clock. Three seconds outlast
    // the 50 ms and the 2000 ms waited below, so the answer cannot arrive before the limit is
    // tested.
    answer("openholidays", {{"delayMs", 3000}});
    // Nager fails at once, so the timeout of OpenHolidays remains the error returned.
    answer("nager", {{"status", 500}});
    // Kept in a variable because the started task runs on across several statements and uses the
    // fetcher until it is done.
    HolidayFetcher slow = fetcher(&clock);
    MessageCapture capture;
    const auto outcome = task_driver::start(slow.fetch("IT", std::nullopt, 2026));
    // The clock may move only once the request is under way; advanced earlier, the time would pass
    // before the limit begins to count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queries().isEmpty(); }));
    clock.advanceMs(HolidayFetcher::kTimeoutMs - 1);
    // Lets the event loop run, so that a limit firing one millisecond early would show as a
    // finished task.
    QTest::qWait(50);
    EXPECT_FALSE(outcome->done);
    clock.advanceMs(1);
    // The one missing millisecond ends the wait for OpenHolidays; the real time allowed here
    // covers the request to Nager that follows.
    ASSERT_TRUE(task_driver::runUntilDone(*outcome, 2000));
    EXPECT_EQ(outcome->value->error, kHost + ": no answer within 10 s");
    EXPECT_EQ(capture.lines().filter("[Festività]"),
              QStringList{"[Festività] 127.0.0.1 non utilizzabile: no answer within 10 s"});
    // A timeout is a failure like the others: the second service is still asked.
    EXPECT_EQ(services(), (QStringList{"openholidays", "nager"}));
}

} // namespace
