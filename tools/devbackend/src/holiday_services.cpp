// Default answers of the holiday service fakes and their control.
#include "holiday_services.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <thread>

namespace devbackend {

namespace {

// Imitates two public holiday APIs, OpenHolidays and Nager.Date, from built-in tables for Italy
// and Germany whose movable dates are computed from Easter. handle() maps the path to a service
// name, records the query, applies a delay and then sends either the body a test set or one built
// from the tables. control() is the HTTP side of setAnswer(), queries() and reset(). These share
// the set answers and the recorded queries with handle() under one mutex, which is released before
// any wait.
const std::string kOpenHolidaysPrefix = "/openholidays/";
const std::string kNagerPrefix = "/nager/api/v3/PublicHolidays/";

// The common form of a holiday, from which both APIs' differing JSON is built. The subdivision
// codes must match those in germanStates() exactly, because filtering compares them as plain text.
struct Holiday {
    QDate date;
    QString localName;
    QString englishName;
    // Empty: nationwide.
    QStringList subdivisions;
};

// The well-known anonymous Gregorian algorithm, in integer arithmetic throughout, so the
// truncating divisions matter. For 2024: a = 10, h = 4, l = 5, m = 0 and n = 123, which gives
// month 123 / 31 = 3 and day 123 % 31 + 1 = 31, so March 31.
QDate easterSunday(int year)
{
    const int a = year % 19, b = year / 100, c = year % 100;
    const int d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
    // h counts the days from March 21 to the full moon used for Easter, and l below the further
    // days to reach the Sunday after it.
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // 114 is 3 * 31 + 21, so h + l = 0 yields March 22, the earliest Easter. A sum of 10 yields
    // 124, which rolls over to April 1.
    const int n = h + l - 7 * m + 114;
    return QDate(year, n / 31, n % 31 + 1);
}

// The order is not strictly by date, and two entries may share one: in 2011 Easter fell on April
// 24, so both Easter Monday and Liberation Day are listed for April 25.
QList<Holiday> italianHolidays(int year)
{
    const QDate easter = easterSunday(year);
    return {
        {QDate(year, 1, 1), "Capodanno", "New Year's Day", {}},
        {QDate(year, 1, 6), "Epifania", "Epiphany", {}},
        {easter, "Pasqua", "Easter Sunday", {}},
        {easter.addDays(1), "Lunedì dell'Angelo", "Easter Monday", {}},
        {QDate(year, 4, 25), "Festa della Liberazione", "Liberation Day", {}},
        {QDate(year, 5, 1), "Festa del Lavoro", "Labour Day", {}},
        {QDate(year, 6, 2), "Festa della Repubblica", "Republic Day", {}},
        {QDate(year, 8, 15), "Ferragosto", "Assumption Day", {}},
        {QDate(year, 11, 1), "Ognissanti", "All Saints' Day", {}},
        {QDate(year, 12, 8), "Immacolata Concezione", "Immaculate Conception", {}},
        {QDate(year, 12, 25), "Natale", "Christmas Day", {}},
        {QDate(year, 12, 26), "Santo Stefano", "St. Stephen's Day", {}},
    };
}

// The offsets count from Easter Sunday. With Easter on March 31, 2024, Ascension (+39) is May 9,
// Whit Monday (+50) May 20 and Corpus Christi (+60) May 30. Entries with state codes are holidays
// in those states alone.
QList<Holiday> germanHolidays(int year)
{
    const QDate easter = easterSunday(year);
    return {
        {QDate(year, 1, 1), "Neujahr", "New Year's Day", {}},
        {QDate(year, 1, 6), "Heilige Drei Könige", "Epiphany", {"DE-BW", "DE-BY", "DE-ST"}},
        {easter.addDays(-2), "Karfreitag", "Good Friday", {}},
        {easter.addDays(1), "Ostermontag", "Easter Monday", {}},
        {QDate(year, 5, 1), "Tag der Arbeit", "Labour Day", {}},
        {easter.addDays(39), "Christi Himmelfahrt", "Ascension Day", {}},
        {easter.addDays(50), "Pfingstmontag", "Whit Monday", {}},
        {easter.addDays(60),
         "Fronleichnam",
         "Corpus Christi",
         {"DE-BW", "DE-BY", "DE-HE", "DE-NW", "DE-RP", "DE-SL"}},
        {QDate(year, 8, 15), "Mariä Himmelfahrt", "Assumption Day", {"DE-SL"}},
        {QDate(year, 10, 3), "Tag der Deutschen Einheit", "German Unity Day", {}},
        {QDate(year, 10, 31),
         "Reformationstag",
         "Reformation Day",
         {"DE-BB", "DE-HB", "DE-HH", "DE-MV", "DE-NI", "DE-SN", "DE-ST", "DE-SH", "DE-TH"}},
        {QDate(year, 11, 1),
         "Allerheiligen",
         "All Saints' Day",
         {"DE-BW", "DE-BY", "DE-NW", "DE-RP", "DE-SL"}},
        {QDate(year, 12, 25), "Erster Weihnachtstag", "Christmas Day", {}},
        {QDate(year, 12, 26), "Zweiter Weihnachtstag", "St. Stephen's Day", {}},
    };
}

const std::vector<std::pair<QString, QString>> &germanStates()
{
    // By code, not by name: the program sorts them itself.
    static const std::vector<std::pair<QString, QString>> states = {
        {"DE-BB", "Brandenburg"},
        {"DE-BE", "Berlin"},
        {"DE-BW", "Baden-Württemberg"},
        {"DE-BY", "Bayern"},
        {"DE-HB", "Bremen"},
        {"DE-HE", "Hessen"},
        {"DE-HH", "Hamburg"},
        {"DE-MV", "Mecklenburg-Vorpommern"},
        {"DE-NI", "Niedersachsen"},
        {"DE-NW", "Nordrhein-Westfalen"},
        {"DE-RP", "Rheinland-Pfalz"},
        {"DE-SH", "Schleswig-Holstein"},
        {"DE-SL", "Saarland"},
        {"DE-SN", "Sachsen"},
        {"DE-ST", "Sachsen-Anhalt"},
        {"DE-TH", "Thüringen"},
    };
    return states;
}

// Codes match in upper case only, and an unknown country gives an empty list, not an error.
// Another country needs a branch here and also in the country check of nagerPublicHolidays(),
// which answers 404 before asking.
QList<Holiday> holidaysOf(const std::string &country, int year)
{
    if (country == "IT") {
        return italianHolidays(year);
    }
    if (country == "DE") {
        return germanHolidays(year);
    }
    return {};
}

// OpenHolidays gives a name as a list of texts by language; here the list holds a single one.
QJsonArray nameList(const QString &language, const QString &text)
{
    return QJsonArray{QJsonObject{{"language", language}, {"text", text}}};
}

// Both ends of the range are inclusive. An unknown country is answered with 200 and an empty list.
HttpReply openHolidaysPublicHolidays(const QueryParams &params)
{
    const std::string country = queryValue(params, "countryIsoCode");
    const QDate from =
        QDate::fromString(QString::fromStdString(queryValue(params, "validFrom")), Qt::ISODate);
    const QDate to = QDate::fromString(QString::fromStdString(queryValue(params, "validTo")), Qt::ISODate);
    // A missing or malformed date parses to an invalid QDate, so it ends here as a 400 too.
    if (country.empty() || !from.isValid() || !to.isValid() || to < from) {
        return jsonReply(400,
                         QJsonObject{{"title", "One or more validation errors occurred."}, {"status", 400}});
    }
    const std::string subdivision = queryValue(params, "subdivisionCode");
    const QString language = QString::fromStdString(queryValue(params, "languageIsoCode"));
    QJsonArray answer;
    int id = 1;
    // The tables cover one year at a time, so a range over New Year needs each year it touches.
    // From 2024-12-20 to 2025-01-10, Italy gives December 25 and 26, then January 1 and 6.
    for (int year = from.year(); year <= to.year(); ++year) {
        for (const Holiday &holiday : holidaysOf(country, year)) {
            if (holiday.date < from || holiday.date > to) {
                continue;
            }
            // Asking for a state keeps the nationwide holidays and drops the regional ones of
            // other states: "DE-BE" loses Epiphany, "DE-BY" keeps it. Without a state the regional
            // ones all stay, marked as such below.
            if (!subdivision.empty() && !holiday.subdivisions.isEmpty() &&
                !holiday.subdivisions.contains(QString::fromStdString(subdivision))) {
                continue;
            }
            const QString date = holiday.date.toString(Qt::ISODate);
            // The local name is chosen when the language equals the country code, which works for
            // "IT" and "DE"; otherwise the English one is used. The id counts only entries that
            // passed the filters and runs on across years, so the same holiday can get another id
            // in another range.
            QJsonObject entry{
                {"id", QStringLiteral("%1-%2").arg(QString::fromStdString(country)).arg(id++)},
                {"startDate", date},
                {"endDate", date},
                {"type", "Public"},
                {"name", nameList(language.isEmpty() ? QStringLiteral("EN") : language,
                                  language == QString::fromStdString(country) ? holiday.localName
                                                                              : holiday.englishName)},
                {"nationwide", holiday.subdivisions.isEmpty()},
                {"regionalScope", holiday.subdivisions.isEmpty() ? "National" : "Regional"}};
            if (!holiday.subdivisions.isEmpty()) {
                QJsonArray subdivisions;
                for (const QString &code : holiday.subdivisions) {
                    // mid(3) drops the country part: "DE-BY" becomes "BY".
                    subdivisions.append(QJsonObject{{"code", code}, {"shortName", code.mid(3)}});
                }
                entry.insert("subdivisions", subdivisions);
            }
            answer.append(entry);
        }
    }
    return jsonReply(200, answer);
}

// Only Germany has entries. Other countries, Italy included, get 200 with an empty list, which
// reads as having no subdivisions.
HttpReply openHolidaysSubdivisions(const QueryParams &params)
{
    const std::string country = queryValue(params, "countryIsoCode");
    if (country.empty()) {
        return jsonReply(400,
                         QJsonObject{{"title", "One or more validation errors occurred."}, {"status", 400}});
    }
    QJsonArray answer;
    if (country == "DE") {
        for (const auto &[code, name] : germanStates()) {
            answer.append(QJsonObject{{"code", code},
                                      {"isoCode", code},
                                      {"shortName", code.mid(3)},
                                      {"category", nameList("DE", "Bundesland")},
                                      {"name", nameList("DE", name)},
                                      {"officialLanguages", QJsonArray{"DE"}}});
        }
    }
    return jsonReply(200, answer);
}

// Takes the path after the prefix: "2024/IT" splits at 4 into year 2024 and country "IT". Regional
// holidays are always included, since this API has no state filter here; the caller has to read
// "counties".
HttpReply nagerPublicHolidays(const std::string &rest)
{
    // "<year>/<country>"
    const std::size_t slash = rest.find('/');
    bool yearRead = false;
    const int year =
        slash == std::string::npos ? 0 : QString::fromStdString(rest.substr(0, slash)).toInt(&yearRead);
    const std::string country = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    // Without a slash yearRead stays false, so that case fails here as well. The year bounds keep
    // the ISO dates at four digits.
    if (!yearRead || year < 1 || year > 9999 || country.empty()) {
        return jsonReply(400, QJsonObject{{"title", "Bad Request"}, {"status", 400}});
    }
    if (country != "IT" && country != "DE") {
        return jsonReply(404, QJsonObject{{"title", "Not Found"}, {"status", 404}});
    }
    QJsonArray answer;
    for (const Holiday &holiday : holidaysOf(country, year)) {
        // Null, not an empty list, marks a nationwide holiday, in step with "global" being true.
        QJsonValue counties = QJsonValue::Null;
        if (!holiday.subdivisions.isEmpty()) {
            counties = QJsonArray::fromStringList(holiday.subdivisions);
        }
        answer.append(QJsonObject{{"date", holiday.date.toString(Qt::ISODate)},
                                  {"localName", holiday.localName},
                                  {"name", holiday.englishName},
                                  {"countryCode", QString::fromStdString(country)},
                                  {"global", holiday.subdivisions.isEmpty()},
                                  {"counties", counties},
                                  {"launchYear", QJsonValue::Null},
                                  {"types", QJsonArray{"Public"}}});
    }
    return jsonReply(200, answer);
}

// Searching backwards from position 0 can match only at the start, so the rest of the text isn't
// scanned.
bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

// Wider than what handle() serves: an unknown name below the OpenHolidays prefix is accepted here
// and gets its 404 there.
bool HolidayServices::isHolidayPath(const std::string &path)
{
    return startsWith(path, kOpenHolidaysPrefix) || startsWith(path, kNagerPrefix);
}

// A wrong method or an unknown path is refused before anything is recorded, so queries() lists
// only requests that reached one of the three services.
HttpReply HolidayServices::handle(const httplib::Request &request)
{
    if (request.method != "GET") {
        return jsonReply(405, QJsonObject{{"title", "Method Not Allowed"}, {"status", 405}});
    }
    const std::string &path = request.path;
    std::string service;
    // The two OpenHolidays names must match in full, while the Nager path carries its arguments
    // and is matched by prefix.
    if (path == kOpenHolidaysPrefix + "PublicHolidays") {
        service = openHolidays;
    } else if (path == kOpenHolidaysPrefix + "Subdivisions") {
        service = subdivisions;
    } else if (startsWith(path, kNagerPrefix)) {
        service = nager;
    } else {
        return jsonReply(404, QJsonObject{{"title", "Not Found"}, {"status", 404}});
    }
    const QueryParams params = queryParams(request.target);
    std::optional<Answer> answer;
    {
        const std::lock_guard lock(m_mutex);
        // Recorded before the parameters are checked, so a query that ends in a 400 is listed too.
        // The answer is copied in the same locked block, which lets the wait below run without
        // holding up other requests or the control endpoint.
        m_queries.push_back(Query{service, path, params});
        if (const auto found = m_answers.find(service); found != m_answers.end()) {
            answer = found->second;
        }
    }
    // Listed before the wait, so a client that gave up is still seen.
    if (answer && answer->delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(answer->delayMs));
    }
    // A set body replaces the built reply entirely, and the request's parameters are then not
    // validated.
    if (answer && answer->body) {
        return rawJsonReply(answer->status, *answer->body);
    }
    HttpReply reply = service == openHolidays   ? openHolidaysPublicHolidays(params)
                      : service == subdivisions ? openHolidaysSubdivisions(params)
                                                : nagerPublicHolidays(path.substr(kNagerPrefix.size()));
    // A status set without a body goes onto the normal body, so 503 still carries the holiday
    // list. 200 is the default and is not forced, so an answer that only sets a delay leaves a 400
    // for bad parameters as it is.
    if (answer && answer->status != 200) {
        reply.status = answer->status;
    }
    return reply;
}

// The answer holds for every later request to that service until it is replaced or reset() is
// called. The name is not checked here; one that handle() doesn't use has no effect.
void HolidayServices::setAnswer(const std::string &service, Answer answer)
{
    const std::lock_guard lock(m_mutex);
    m_answers[service] = std::move(answer);
}

std::vector<HolidayServices::Query> HolidayServices::queries() const
{
    const std::lock_guard lock(m_mutex);
    return m_queries;
}

void HolidayServices::reset()
{
    const std::lock_guard lock(m_mutex);
    m_answers.clear();
    m_queries.clear();
}

// GET lists the recorded queries, DELETE clears them together with the set answers, and POST sets
// one service's answer. The body is parsed only after the first two, which therefore need none.
HttpReply HolidayServices::control(const std::string &method, const httplib::Request &request)
{
    if (method == "GET") {
        QJsonArray list;
        for (const Query &query : queries()) {
            QJsonObject params;
            for (const auto &[key, value] : query.params) {
                // Insert overwrites, so if a key occurs more than once the last value is shown.
                params.insert(QString::fromStdString(key), QString::fromStdString(value));
            }
            list.append(QJsonObject{{"service", QString::fromStdString(query.service)},
                                    {"path", QString::fromStdString(query.path)},
                                    {"query", params}});
        }
        return jsonReply(200, QJsonObject{{"queries", list}});
    }
    if (method == "DELETE") {
        reset();
        return emptyReply(204);
    }
    const std::optional<QJsonObject> body = parseJsonObject(request.body);
    const auto refused = [] {
        return jsonReply(400, QJsonObject{{"message", "expected {service: openholidays|subdivisions|nager, "
                                                      "status?, delayMs?, body?}"}});
    };
    if (method != "POST" || !body) {
        return refused();
    }
    const std::string service = body->value("service").toString().toStdString();
    if (service != openHolidays && service != subdivisions && service != nager) {
        return refused();
    }
    Answer answer;
    // An absent key takes its default, while one that is present but unreadable as a whole number
    // leaves nullopt and is refused below.
    const std::optional<qint64> status =
        body->contains("status") ? wholeNumber(body->value("status")) : std::optional<qint64>(200);
    const std::optional<qint64> delay =
        body->contains("delayMs") ? wholeNumber(body->value("delayMs")) : std::optional<qint64>(0);
    // Checked before the casts, so both values fit an int. The delay may be at most two minutes.
    if (!status || *status < 100 || *status > 599 || !delay || *delay < 0 || *delay > 120000) {
        return refused();
    }
    answer.status = static_cast<int>(*status);
    answer.delayMs = static_cast<int>(*delay);
    const QJsonValue text = body->value("body");
    // A string is sent as its raw text, without quotes, which lets a test return something that
    // isn't JSON. Any other value, null included, is sent as compact JSON; without the key the
    // body stays unset and handle() builds the normal one.
    if (text.isString()) {
        answer.body = text.toString().toStdString();
    } else if (!text.isUndefined()) {
        answer.body = compactJson(text);
    }
    // Replaces the service's whole answer: a POST with only a delay also drops a status or body
    // set earlier.
    setAnswer(service, std::move(answer));
    return emptyReply(204);
}

} // namespace devbackend
