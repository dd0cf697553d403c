#include "core/cloud/json_answer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipBlanks(QByteArrayView text, qsizetype pos)
{
    while (pos < text.size() && isBlank(text[pos])) {
        ++pos;
    }
    return pos;
}

// The position after the string that opens at pos (a quote); none when it
// never closes.
std::optional<qsizetype> skipString(QByteArrayView text, qsizetype pos)
{
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] == '\\') {
            ++pos;
        } else if (text[pos] == '"') {
            return pos + 1;
        }
    }
    return std::nullopt;
}

// The end of the value that starts at pos: after its closing bracket or
// quote, or, for a number or literal, at the delimiter that follows it. Only
// strings and the depth are followed; what lies between is left to the JSON
// reader. None when a string or bracket never closes.
std::optional<qsizetype> skipValue(QByteArrayView text, qsizetype pos)
{
    qsizetype depth = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '"') {
            const std::optional<qsizetype> end = skipString(text, pos);
            if (!end || depth == 0) {
                return end;
            }
            pos = *end;
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth == 0) {
                return pos;
            }
            if (--depth == 0) {
                return pos + 1;
            }
        } else if (depth == 0 && (c == ',' || isBlank(c))) {
            return pos;
        }
        ++pos;
    }
    return depth == 0 ? std::optional<qsizetype>(pos) : std::nullopt;
}

// The whole number under the top-level key "id" of an object's text, read
// without parsing the rest.
std::optional<qint64> topLevelId(QByteArrayView object)
{
    qsizetype pos = skipBlanks(object, 0);
    if (pos >= object.size() || object[pos] != '{') {
        return std::nullopt;
    }
    ++pos;
    for (;;) {
        pos = skipBlanks(object, pos);
        if (pos >= object.size() || object[pos] != '"') {
            return std::nullopt;
        }
        const std::optional<qsizetype> keyEnd = skipString(object, pos);
        if (!keyEnd) {
            return std::nullopt;
        }
        const bool isId = object.sliced(pos, *keyEnd - pos) == "\"id\"";
        pos = skipBlanks(object, *keyEnd);
        if (pos >= object.size() || object[pos] != ':') {
            return std::nullopt;
        }
        pos = skipBlanks(object, pos + 1);
        const std::optional<qsizetype> valueEnd = skipValue(object, pos);
        if (!valueEnd) {
            return std::nullopt;
        }
        if (isId) {
            bool ok = false;
            const qint64 id = object.sliced(pos, *valueEnd - pos).toLongLong(&ok);
            return ok ? std::optional<qint64>(id) : std::nullopt;
        }
        pos = skipBlanks(object, *valueEnd);
        if (pos >= object.size() || object[pos] != ',') {
            return std::nullopt;
        }
        ++pos;
    }
}

// One element of a list, parsed alone. Objects and lists are parsed as
// documents (the element's own nesting is all the reader counts); a scalar
// is wrapped in a list, which QJsonDocument needs.
std::optional<QJsonValue> parseElement(QByteArrayView element, QString *reason)
{
    const bool container = element.front() == '{' || element.front() == '[';
    const QByteArray text = container ? element.toByteArray() : "[" + element.toByteArray() + "]";
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        *reason = error.errorString();
        return std::nullopt;
    }
    if (doc.isObject()) {
        return QJsonValue(doc.object());
    }
    return container ? QJsonValue(doc.array()) : doc.array().first();
}

// A list read element by element; none when its shape is broken.
std::optional<JsonAnswer> decodeList(QByteArrayView body, qsizetype open)
{
    JsonAnswer answer;
    QJsonArray rows;
    qsizetype pos = skipBlanks(body, open + 1);
    bool closed = pos < body.size() && body[pos] == ']';
    if (closed) {
        ++pos;
    }
    for (qsizetype position = 0; !closed; ++position) {
        pos = skipBlanks(body, pos);
        const std::optional<qsizetype> end = skipValue(body, pos);
        if (!end || *end == pos) {
            return std::nullopt;
        }
        const QByteArrayView element = body.sliced(pos, *end - pos);
        QString reason;
        if (std::optional<QJsonValue> value = parseElement(element, &reason)) {
            rows.append(*value);
        } else {
            answer.unreadable.append({position, topLevelId(element), reason});
        }
        pos = skipBlanks(body, *end);
        if (pos >= body.size()) {
            return std::nullopt;
        }
        closed = body[pos] == ']';
        if (!closed && body[pos] != ',') {
            return std::nullopt;
        }
        ++pos;
    }
    // Nothing but blanks may follow the list.
    if (skipBlanks(body, pos) != body.size()) {
        return std::nullopt;
    }
    answer.value = rows;
    return answer;
}

} // namespace

std::optional<JsonAnswer> decodeJsonAnswer(const QByteArray &body)
{
    const qsizetype start = skipBlanks(body, 0);
    if (start == body.size()) {
        return JsonAnswer{QJsonValue(QJsonValue::Null), {}};
    }
    if (body[start] == '[') {
        return decodeList(body, start);
    }
    // Wrapping lets scalars through, which QJsonDocument alone refuses.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1) {
        return std::nullopt;
    }
    return JsonAnswer{doc.array().first(), {}};
}

std::optional<QJsonValue> decodeJson(const QByteArray &body)
{
    std::optional<JsonAnswer> answer = decodeJsonAnswer(body);
    if (!answer || !answer->unreadable.isEmpty()) {
        return std::nullopt;
    }
    return answer->value;
}
