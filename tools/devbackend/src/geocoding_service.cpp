// Place answers of the reverse-geocoding path.
#include "geocoding_service.h"

#include "crypto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cmath>
#include <thread>

namespace devbackend {

namespace {

// Answers reverse-geocoding requests with a small GeoJSON feature collection holding one fixed
// place, or with whatever a test has set. handle() checks method, token and position in that
// order, records the position, waits out the set delay and sends the body. The Answer factories
// build ready bodies over the same place feature, varying only its geometry. setAnswer(),
// requests() and reset() share the current answer and the request list with handle() under one
// mutex, which is never held during a wait.
QJsonObject placeFeature()
{
    return QJsonObject{{"id", "place.1"},
                       {"type", "Feature"},
                       {"place_type", QJsonArray{"place"}},
                       {"text", "Località"},
                       {"place_name", "Località, Italia"}};
}

std::string collection(const QJsonArray &features)
{
    return compactJson(QJsonObject{{"type", "FeatureCollection"}, {"features", features}});
}

// Accepts text only if the whole of it is one finite number. std::stod stops at the first
// character it can't use, so "12.5abc" parses but leaves used at 4 of 7 and is refused. Text that
// is no number or overflows makes it throw, which also ends as nullopt.
std::optional<double> number(const std::string &text)
{
    if (text.empty() || text.size() > 40) {
        return std::nullopt;
    }
    std::size_t used = 0;
    try {
        const double value = std::stod(text, &used);
        if (used != text.size() || !std::isfinite(value)) {
            return std::nullopt;
        }
        return value;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

// The centre is the midpoint of the box: west 9, south 45, east 10, north 46 gives [9.5, 45.5].
GeocodingService::Answer GeocodingService::Answer::withBbox(double west, double south, double east,
                                                            double north)
{
    QJsonObject feature = placeFeature();
    feature.insert("bbox", QJsonArray{west, south, east, north});
    feature.insert("center", QJsonArray{(west + east) / 2, (south + north) / 2});
    return Answer{200, 0, collection({feature})};
}

GeocodingService::Answer GeocodingService::Answer::centreOnly(double longitude, double latitude)
{
    QJsonObject feature = placeFeature();
    feature.insert("center", QJsonArray{longitude, latitude});
    return Answer{200, 0, collection({feature})};
}

GeocodingService::Answer GeocodingService::Answer::neither()
{
    return Answer{200, 0, collection({placeFeature()})};
}

GeocodingService::Answer GeocodingService::Answer::noFeatures()
{
    return Answer{200, 0, collection({})};
}

GeocodingService::Answer GeocodingService::Answer::failing(int status)
{
    return Answer{status, 0, compactJson(QJsonObject{{"message", "injected"}})};
}

GeocodingService::GeocodingService(std::string accessToken) : m_accessToken(std::move(accessToken)) {}

bool GeocodingService::isGeocodingPath(const std::string &path)
{
    return path.rfind(pathPrefix, 0) == 0;
}

// Expects a path that isGeocodingPath() accepted, since the prefix is cut off by length alone.
// Requests refused with 405, 401 or 404 are neither recorded nor delayed, and a set answer doesn't
// touch them.
HttpReply GeocodingService::handle(const httplib::Request &request)
{
    if (request.method != "GET") {
        return jsonReply(405, QJsonObject{{"message", "Method Not Allowed"}});
    }
    const QueryParams params = queryParams(request.target);
    Answer answer;
    {
        // Copied under the lock, so a later setAnswer() or reset() doesn't change a reply already
        // under way.
        const std::lock_guard lock(m_mutex);
        answer = m_answer;
    }
    const std::string token = queryValue(params, "access_token");
    // An empty token is refused before the comparison, so leaving the parameter out can't match.
    if (token.empty() || !crypto::constantTimeEquals(token, m_accessToken)) {
        return jsonReply(401, QJsonObject{{"message", "Not Authorized - Invalid Token"}});
    }
    // "<longitude>,<latitude>.json"
    std::string position = request.path.substr(std::string(pathPrefix).size());
    const std::string suffix = ".json";
    // Found before the suffix is cut, yet still valid after it, because ".json" holds no comma.
    // For "9.19,45.46.json" the comma is at 4, the text shrinks from 15 to 10 characters and the
    // halves are "9.19" and "45.46". A second comma lands in the latitude text, which number()
    // then refuses.
    const std::size_t comma = position.find(',');
    std::optional<double> longitude;
    std::optional<double> latitude;
    if (position.size() > suffix.size() &&
        position.compare(position.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        comma != std::string::npos) {
        position.resize(position.size() - suffix.size());
        longitude = number(position.substr(0, comma));
        latitude = number(position.substr(comma + 1));
    }
    if (!longitude || !latitude) {
        return jsonReply(404, QJsonObject{{"message", "Not Found"}});
    }
    {
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(Asked{*longitude, *latitude, queryValue(params, "types")});
    }
    // Counted before the wait, so a client that gave up is still seen.
    if (answer.delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
    }
    // With no set body the default feature is built from the asked position, but the set status
    // still applies: a status of 500 alone sends that feature with a 500.
    const std::string body =
        answer.body ? *answer.body : Answer::centreOnly(*longitude, *latitude).body.value_or("{}");
    return rawJsonReply(answer.status, body);
}

void GeocodingService::setAnswer(Answer answer)
{
    const std::lock_guard lock(m_mutex);
    m_answer = std::move(answer);
}

// Only parses; the caller has to pass the result to setAnswer(). Keys left out keep the defaults
// of Answer, and an "answer" of null counts as given and is sent as the text null.
std::optional<GeocodingService::Answer> GeocodingService::answerFromControl(const std::string &body)
{
    const std::optional<QJsonObject> object = parseJsonObject(body);
    if (!object) {
        return std::nullopt;
    }
    Answer answer;
    for (const char *key : {"status", "delayMs"}) {
        const QJsonValue value = object->value(key);
        if (value.isUndefined()) {
            continue;
        }
        // The fallback of -1 makes a non-number fail the range test. Fractions such as 2.5 are
        // refused, and the upper bound keeps the cast to int in range.
        const double number = value.toDouble(-1);
        if (!value.isDouble() || number < 0 || number > 600000 || number != std::floor(number)) {
            return std::nullopt;
        }
        (std::string(key) == "status" ? answer.status : answer.delayMs) = int(number);
    }
    if (object->contains("answer")) {
        answer.body = compactJson(object->value("answer"));
    }
    return answer;
}

std::vector<GeocodingService::Asked> GeocodingService::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

HttpReply GeocodingService::stats() const
{
    QJsonArray asked;
    // requests() takes the lock and returns a copy, so this method must not lock the mutex itself:
    // it isn't recursive and would deadlock.
    for (const Asked &request : requests()) {
        asked.append(QJsonObject{{"longitude", request.longitude},
                                 {"latitude", request.latitude},
                                 {"types", QString::fromStdString(request.types)}});
    }
    return jsonReply(200, QJsonObject{{"requests", asked}});
}

void GeocodingService::reset()
{
    const std::lock_guard lock(m_mutex);
    m_answer = Answer{};
    m_requests.clear();
}

} // namespace devbackend
