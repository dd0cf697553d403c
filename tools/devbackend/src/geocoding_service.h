// The reverse-geocoding path of the map services, for tests and local runs:
// GET /geocoding/v5/mapbox.places/<longitude>,<latitude>.json?types=place
// &access_token=<token> answers one "place" feature. Unless a test set an
// answer, the feature has the asked position as its "center" and no "bbox".
// A test sets the answer (a body, a status, a delay) through the control
// endpoint (POST /__control/geocoding) or, in process, through setAnswer();
// the requests are counted with the positions asked.
#pragma once

#include "http_reply.h"

#include <httplib.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devbackend {

class GeocodingService {
public:
    static constexpr const char *pathPrefix = "/geocoding/v5/mapbox.places/";

    struct Answer {
        int status = 200;
        int delayMs = 0;
        // The JSON body; none: the default feature at the asked position.
        std::optional<std::string> body;

        // A place with "bbox" [west, south, east, north] and its centre.
        static Answer withBbox(double west, double south, double east, double north);
        // A place with only "center" [longitude, latitude].
        static Answer centreOnly(double longitude, double latitude);
        // A place with neither "bbox" nor "center".
        static Answer neither();
        // An empty "features" list.
        static Answer noFeatures();
        static Answer failing(int status);
    };

    struct Asked {
        double longitude = 0;
        double latitude = 0;
        std::string types;
    };

    explicit GeocodingService(std::string accessToken);

    static bool isGeocodingPath(const std::string &path);
    // Counts the request, waits the answer's delay, then answers it (401
    // without the right token, 404 for a path that names no position).
    HttpReply handle(const httplib::Request &request);

    void setAnswer(Answer answer);
    // From the control endpoint's body {status?, delayMs?, answer?}: the
    // answer is any JSON value, sent as the body. Nullopt for a bad body.
    static std::optional<Answer> answerFromControl(const std::string &body);
    std::vector<Asked> requests() const;
    // {"requests": [{longitude, latitude, types}]} (GET /__control/geocoding).
    HttpReply stats() const;
    // Forgets the answer and the requests.
    void reset();

private:
    std::string m_accessToken;
    mutable std::mutex m_mutex;
    Answer m_answer;
    std::vector<Asked> m_requests;
};

} // namespace devbackend
