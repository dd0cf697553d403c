// Loopback fakes of the two public holiday services, open like the real
// ones (no key, no account), for tests and local runs:
//   GET /openholidays/PublicHolidays?countryIsoCode=&languageIsoCode=
//       &validFrom=<year>-01-01&validTo=<year>-12-31[&subdivisionCode=]
//   GET /openholidays/Subdivisions?countryIsoCode=&languageIsoCode=
//   GET /nager/api/v3/PublicHolidays/<year>/<country>
// By default: Italy's national holidays of the year asked; a German set with
// regional holidays (OpenHolidays "nationwide": false with "subdivisions",
// Nager "counties") and the sixteen states as subdivisions; other countries
// have no holidays (OpenHolidays an empty list, Nager 404). A test sets one
// service's answer (status, body, delay) through POST /__control/holidays or
// setAnswer(); every query is listed by GET /__control/holidays.
#pragma once

#include "http_reply.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devbackend {

class HolidayServices {
public:
    // The three endpoints whose answers a test may set.
    static constexpr const char *openHolidays = "openholidays";
    static constexpr const char *subdivisions = "subdivisions";
    static constexpr const char *nager = "nager";

    struct Answer {
        int status = 200;
        int delayMs = 0;
        // The body sent as it is; none: the default answer of the query.
        std::optional<std::string> body;
    };

    struct Query {
        std::string service;
        std::string path;
        QueryParams params;
    };

    static bool isHolidayPath(const std::string &path);
    // Lists the query, waits the answer's delay, then answers it.
    HttpReply handle(const httplib::Request &request);

    void setAnswer(const std::string &service, Answer answer);
    std::vector<Query> queries() const;
    // Forgets the answers set and the queries.
    void reset();

    // POST {service, status?, delayMs?, body?} (a text body is sent as it
    // is, any other JSON value as JSON); GET {queries: [{service, path,
    // query}]}; DELETE forgets answers and queries.
    HttpReply control(const std::string &method, const httplib::Request &request);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    std::vector<Query> m_queries;
};

} // namespace devbackend
