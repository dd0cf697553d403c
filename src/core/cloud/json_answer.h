// Reading the JSON bodies of backend answers.
//
// A list answer (a page of table rows) is read row by row: a small scanner
// that follows strings, escapes and nesting depth cuts the list into its
// elements, and each element is parsed on its own. One row holding a value
// that the JSON reader cannot take (nested deeper than it allows) is then
// set apart with its position and id, and the other rows are still read; the
// scanner itself keeps no more than a counter per level, so neither the
// depth nor the size of one value can exhaust it.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The body as JSON; none when it is no JSON (a list with an unreadable row
// counts as no JSON here). An empty body is null.
std::optional<QJsonValue> decodeJson(const QByteArray &body);

// An element of a list answer that could not be read.
struct UnreadableRow {
    // Its place in the list, from 0.
    qsizetype position = 0;
    // The whole number under its top-level key "id", if it has one.
    std::optional<qint64> id;
    // What the JSON reader said.
    QString reason;
};

struct JsonAnswer {
    // The answer; for a list, the elements that could be read, in order.
    QJsonValue value;
    QList<UnreadableRow> unreadable;
};

// The body as JSON, a list read element by element (see above); none when
// the body is no JSON at all (a list whose brackets or strings never close,
// text after its end). An empty body is null.
std::optional<JsonAnswer> decodeJsonAnswer(const QByteArray &body);
