// Reply construction helpers.
#include "http_reply.h"

#include "ascii.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace devbackend {

// Builds the handlers' HTTP replies and reads the JSON bodies and query strings of requests. The
// error helpers gather their fields in a QJsonObject and pass it to jsonReply, which serialises it
// through compactJson and leaves status and body to rawJsonReply; the JSON content type is the
// HttpReply default. Query strings take a separate path: queryParams splits and decodes them into
// a multimap that queryValue then searches. The functions share no state, so they can be called in
// any order.
std::string compactJson(const QJsonValue &value)
{
    // QJsonDocument only serialises containers: a value is wrapped in an
    // array whose brackets are then stripped.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The number 5 is serialised as "[5]", three characters, so mid(1, 1) leaves "5".
    return wrapped.mid(1, wrapped.size() - 2).toStdString();
}

HttpReply jsonReply(int status, const QJsonValue &value)
{
    return rawJsonReply(status, compactJson(value));
}

HttpReply rawJsonReply(int status, std::string json)
{
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(json);
    return reply;
}

HttpReply emptyReply(int status)
{
    HttpReply reply;
    reply.status = status;
    // HttpReply starts out with a JSON content type, which would be wrong for a reply without a
    // body.
    reply.contentType.clear();
    return reply;
}

RestError::RestError(int status, std::string code, std::string message, std::string details, std::string hint)
    : std::runtime_error(std::move(message)), status(status), code(std::move(code)),
      details(std::move(details)), hint(std::move(hint))
{
}

HttpReply restErrorReply(int status, const std::string &code, const std::string &message,
                         const std::string &details, const std::string &hint)
{
    // An empty text becomes JSON null, not "", so the details and hint keys are present in every
    // REST error.
    const auto textOrNull = [](const std::string &text) {
        return text.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromStdString(text));
    };
    return jsonReply(status, QJsonObject{{"code", QString::fromStdString(code)},
                                         {"message", QString::fromStdString(message)},
                                         {"details", textOrNull(details)},
                                         {"hint", textOrNull(hint)}});
}

HttpReply functionErrorReply(int status, const std::string &error)
{
    return jsonReply(status, QJsonObject{{"error", QString::fromStdString(error)}});
}

HttpReply authErrorReply(int status, const std::string &error, const std::string &description)
{
    return jsonReply(status, QJsonObject{{"error", QString::fromStdString(error)},
                                         {"error_description", QString::fromStdString(description)}});
}

std::optional<QJsonObject> parseJsonObject(const std::string &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
    // The second test is needed because an array such as [1] parses without an error yet is not an
    // object. An empty body already fails as a parse error.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

std::string stringField(const QJsonObject &object, const char *key)
{
    // A missing key and a value that is not a string both read as empty text, so callers cannot
    // tell them from an empty string.
    return object.value(QLatin1String(key)).toString().toStdString();
}

std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    // toInteger answers its default for fractions and for numbers beyond
    // qint64; asking with two defaults tells those apart from a real value.
    const qint64 read = value.toInteger(0);
    // For 2.5 the two reads give 0 and 1, which differ, so it is refused; 7 gives 7 both times,
    // and a real 0 gives 0 both times.
    if (!value.isDouble() || read != value.toInteger(1)) {
        return std::nullopt;
    }
    return read;
}

} // namespace devbackend

namespace devbackend {

namespace {

std::string percentDecode(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && ascii::isHexDigit(text[i + 1]) &&
                   ascii::isHexDigit(text[i + 2])) {
            // Both digits are known to be hexadecimal here, so stoi cannot throw: "%41" becomes
            // "A". A cut-off "%4" or a "%zz" falls to the last branch and is kept as written.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QueryParams queryParams(const std::string &target)
{
    QueryParams params;
    const std::size_t question = target.find('?');
    if (question == std::string::npos) {
        return params;
    }
    const std::string query = target.substr(question + 1);
    std::size_t start = 0;
    // After the last pair, start becomes size + 1 and ends the loop. A trailing '&' leaves start
    // equal to size, which gives one more pass with an empty pair that is skipped.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            // Decoding follows splitting, so an encoded "%26" or "%3D" stays part of its key or
            // value. Only the first '=' separates: "a=b=c" gives "a" and "b=c", while a bare "a"
            // gets an empty value.
            params.emplace(percentDecode(pair.substr(0, equals)),
                           equals == std::string::npos ? std::string()
                                                       : percentDecode(pair.substr(equals + 1)));
        }
        start = end + 1;
    }
    return params;
}

std::string queryValue(const QueryParams &params, const std::string &key)
{
    const auto found = params.find(key);
    return found == params.end() ? std::string() : found->second;
}

} // namespace devbackend
