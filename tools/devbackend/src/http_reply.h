// An HTTP answer built by the stand-in's handlers, independent of the server
// library, plus the three error shapes of the protocol: REST
// {code, message, details, hint}, functions {error}, accounts
// {error, error_description}.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace devbackend {

struct HttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, the body is streamed from this file instead (object downloads).
    std::string filePath;
    std::int64_t fileSize = 0;
};

// Any JSON value (also a bare scalar) as compact text.
std::string compactJson(const QJsonValue &value);

HttpReply jsonReply(int status, const QJsonValue &value);
HttpReply rawJsonReply(int status, std::string json);
HttpReply emptyReply(int status);

// Thrown by REST handling; becomes {code, message, details, hint}.
struct RestError : std::runtime_error {
    RestError(int status, std::string code, std::string message, std::string details = {},
              std::string hint = {});

    int status;
    std::string code;
    std::string details;
    std::string hint;
};

HttpReply restErrorReply(int status, const std::string &code, const std::string &message,
                         const std::string &details = {}, const std::string &hint = {});
HttpReply functionErrorReply(int status, const std::string &error);
HttpReply authErrorReply(int status, const std::string &error, const std::string &description);

// The parameters of a request's query string, percent-decoded ("+" read as a
// blank). Read from the request target only: a form-encoded body never adds
// parameters.
using QueryParams = std::multimap<std::string, std::string>;
QueryParams queryParams(const std::string &target);
std::string queryValue(const QueryParams &params, const std::string &key);

// The body as a JSON object; nullopt when it is not one.
std::optional<QJsonObject> parseJsonObject(const std::string &body);
std::string stringField(const QJsonObject &object, const char *key);
// A JSON number that is a whole number within qint64; nullopt for anything
// else (a fraction, a number beyond 64 bits, a string), never a stand-in
// value.
std::optional<qint64> wholeNumber(const QJsonValue &value);

} // namespace devbackend
