/*
 * Turns a chain of builder calls into URL parameters, hands them with a verb to the BackendClient
 * and checks the shape of the answer. Builder calls that check names or values run through step(),
 * which keeps the first failure and skips later steps; request() then returns a failing task
 * instead of calling the client. Conditions for a group are built by the Filter functions, which
 * carry their own failure until a query step rethrows it. The answer is awaited in free coroutines
 * that hold the request and the table name themselves, so the query object may be gone by then.
 */
#include "core/cloud/table_query.h"

#include "core/cloud/backend_client.h"

#include <QRegularExpression>
#include <stdexcept>

namespace {

void requireColumn(const QString &column)
{
    requireIdentifier(column, "column");
}

// A value as the filter syntax writes it, unquoted.
QString rawValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Integers (row ids are 64-bit) print exactly; other numbers round-trip.
        return value.toVariant().toString();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    // Arrays and objects end up here. The callers run inside step() or guarded(), so the throw
    // becomes a stored failure.
    throw std::invalid_argument("a filter value must be a scalar");
}

// A value inside a list or group, where ",", ".", ":", "(", ")" and quotes
// are syntax: such a value (and a string that reads as null) goes in double
// quotes with backslash escapes.
QString listValue(const QJsonValue &value)
{
    const QString raw = rawValue(value);
    // Only strings are ever quoted. A real null stays the bare word null while the string "null"
    // gets quotes, which keeps the two apart.
    if (!value.isString()) {
        return raw;
    }
    static const QRegularExpression reserved(QStringLiteral("[,.:()\"\\\\\\s]"));
    // An empty string also goes on to the quoting below and comes out as a pair of quotes, so it
    // stays visible between two commas.
    if (!raw.isEmpty() && !reserved.match(raw).hasMatch() &&
        raw.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0) {
        return raw;
    }
    QString escaped = raw;
    // Backslashes must be doubled first; the other way round, the backslashes added before quotes
    // would be doubled too. The value a"b,c becomes "a\"b,c" with its outer quotes.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Renders one condition without storing it. For a null value, any op other than eq turns into
// not.is, so this fits only eq and neq, the two the callers pass. quoted is true when the result
// may land inside a group, where a bare comma would end the condition.
Filter comparison(const QString &column, const QString &op, const QJsonValue &value, bool quoted)
{
    requireColumn(column);
    if (value.isNull() || value.isUndefined()) {
        // Nothing equals null in SQL; the syntax's "is" operator tests for it.
        return {column,
                op == QLatin1String("eq") ? QStringLiteral("is") : QStringLiteral("not.is"),
                QStringLiteral("null"),
                {}};
    }
    return {column, op, quoted ? listValue(value) : rawValue(value), {}};
}

} // namespace

// A name goes into the request unquoted, so it is checked here instead of escaped: company_code
// passes, while 2nd, a.b and an empty name throw.
void requireIdentifier(const QString &name, const char *what)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(name).hasMatch()) {
        throw std::invalid_argument(
            QStringLiteral("invalid %1 name: %2").arg(QLatin1String(what), name).toStdString());
    }
}

namespace {

// What a check threw, or null when it passed.
template <typename Check> std::exception_ptr failureOf(Check check)
{
    try {
        check();
        return {};
    } catch (...) {
        return std::current_exception();
    }
}

// A condition whose building failed carries the failure instead of throwing.
template <typename Build> Filter guarded(Build build)
{
    // The error is set after the build because a successful build overwrites the whole filter,
    // error included. After a failed one the other fields stay empty and only error tells why.
    Filter filter;
    const std::exception_ptr error = failureOf([&] { filter = build(); });
    filter.error = error;
    return filter;
}

} // namespace

Filter Filter::eq(const QString &column, const QJsonValue &value)
{
    return guarded([&] { return comparison(column, QStringLiteral("eq"), value, true); });
}

Filter Filter::neq(const QString &column, const QJsonValue &value)
{
    return guarded([&] { return comparison(column, QStringLiteral("neq"), value, true); });
}

// The values 7 and "a,b" give the operand (7,"a,b"): the quotes keep the comma inside the second
// item. One value that is no scalar fails the whole condition.
Filter Filter::in(const QString &column, const QJsonArray &values)
{
    return guarded([&] {
        requireColumn(column);
        QStringList items;
        for (const QJsonValue &value : values) {
            items << listValue(value);
        }
        return Filter{column,
                      QStringLiteral("in"),
                      QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')'),
                      {}};
    });
}

// Once an error is held, later steps do not run, so the terminal operation reports the earliest
// cause. Steps change the query only as their last action, so a failing one leaves no half-built
// filter.
template <typename Step> TableQuery &TableQuery::step(Step run)
{
    if (!m_error) {
        m_error = failureOf(run);
    }
    return *this;
}

TableQuery::TableQuery(BackendClient *client, QString table) : m_client(client), m_table(std::move(table))
{
    // Checks m_table, since the parameter has been moved from. Going through step() lets a bad
    // name surface in the terminal operation's task and not in the constructor.
    step([&] { requireIdentifier(m_table, "table"); });
}

TableQuery &TableQuery::select(const QString &columns)
{
    return step([&] {
        // Each comma-separated part must be * or a plain identifier. An empty string splits into
        // one empty part and therefore fails. A second call replaces the first selection.
        for (const QString &column : columns.split(QLatin1Char(','))) {
            if (column.trimmed() != QLatin1String("*")) {
                requireColumn(column.trimmed());
            }
        }
        m_select = columns;
    });
}

TableQuery &TableQuery::eq(const QString &column, const QJsonValue &value)
{
    return step([&] {
        // A top-level value needs no quoting: everything after the operator
        // is the value.
        const Filter filter = comparison(column, QStringLiteral("eq"), value, false);
        // Filters are a list of pairs, not a map, so two conditions on the same column are both
        // sent. A value of open on column status is stored as status and eq.open; null is stored
        // as is.null.
        m_filters.append({filter.column, filter.op + QLatin1Char('.') + filter.operand});
    });
}

TableQuery &TableQuery::neq(const QString &column, const QJsonValue &value)
{
    return step([&] {
        const Filter filter = comparison(column, QStringLiteral("neq"), value, false);
        m_filters.append({filter.column, filter.op + QLatin1Char('.') + filter.operand});
    });
}

TableQuery &TableQuery::in(const QString &column, const QJsonArray &values)
{
    return step([&] {
        const Filter filter = Filter::in(column, values);
        if (filter.error) {
            // Filter::in has already caught the failure, so it is thrown again here for step() to
            // record it in m_error.
            std::rethrow_exception(filter.error);
        }
        m_filters.append({filter.column, filter.op + QLatin1Char('.') + filter.operand});
    });
}

// Joins the conditions into one parameter named or: Filter::eq("a", 1) and Filter::neq("b", null)
// give (a.eq.1,b.not.is.null). The operands were quoted when the filters were built and must not
// be escaped again.
TableQuery &TableQuery::or_(const QList<Filter> &anyOf)
{
    return step([&] {
        QStringList conditions;
        for (const Filter &filter : anyOf) {
            if (filter.error) {
                std::rethrow_exception(filter.error);
            }
            conditions << filter.column + QLatin1Char('.') + filter.op + QLatin1Char('.') + filter.operand;
        }
        m_filters.append(
            {QStringLiteral("or"), QLatin1Char('(') + conditions.join(QLatin1Char(',')) + QLatin1Char(')')});
    });
}

TableQuery &TableQuery::order(const QString &column, SortOrder direction, NullsOrder nulls)
{
    return step([&] {
        requireColumn(column);
        // Sorting by id descending with the default nulls order adds id.desc.nullslast.
        m_order << column +
                       (direction == SortOrder::Ascending ? QLatin1String(".asc") : QLatin1String(".desc")) +
                       (nulls == NullsOrder::Last ? QLatin1String(".nullslast")
                                                  : QLatin1String(".nullsfirst"));
    });
}

TableQuery &TableQuery::limit(qint64 count)
{
    // Nothing here can fail, so step() is not needed. The optional keeps "not set" apart from 0: a
    // limit or offset of 0 is sent.
    m_limit = count;
    return *this;
}

TableQuery &TableQuery::offset(qint64 count)
{
    m_offset = count;
    return *this;
}

QList<QPair<QString, QString>> TableQuery::parameters() const
{
    // Starts from a copy of the filters, so the query is unchanged and can be sent again. With
    // company_code equal to A1, order by id descending and limit 1000, the result is
    // company_code=eq.A1, select=*, order=id.desc.nullslast, limit=1000.
    QList<QPair<QString, QString>> parameters = m_filters;
    parameters.append({QStringLiteral("select"), m_select});
    if (!m_order.isEmpty()) {
        parameters.append({QStringLiteral("order"), m_order.join(QLatin1Char(','))});
    }
    if (m_limit) {
        parameters.append({QStringLiteral("limit"), QString::number(*m_limit)});
    }
    if (m_offset) {
        parameters.append({QStringLiteral("offset"), QString::number(*m_offset)});
    }
    return parameters;
}

namespace {

QByteArray preferReturn(Returning returning)
{
    return returning == Returning::Rows ? "return=representation" : "return=minimal";
}

NoAnswerError malformed(const QString &table, const char *expected)
{
    return NoAnswerError(NoAnswerError::Kind::MalformedAnswer,
                         QStringLiteral("answer of table %1 is no %2").arg(table, QLatin1String(expected)));
}

// A list answer, every row of it readable.
QJsonArray listOf(const JsonAnswer &answer, const QString &table)
{
    if (!answer.value.isArray()) {
        throw malformed(table, "list of rows");
    }
    // One unreadable row fails the whole answer, because a caller of get() could not otherwise
    // tell that a row is absent. selectedRowsOf() passes such rows on instead.
    if (!answer.unreadable.isEmpty()) {
        throw malformed(table, "list of readable rows");
    }
    return answer.value.toArray();
}

// The terminal operations hand their request to these, so the task never
// refers to the (often temporary) query object once it is running.
QCoro::Task<SelectedRows> selectedRowsOf(QCoro::Task<JsonAnswer> request, QString table)
{
    const JsonAnswer answer = co_await request;
    if (!answer.value.isArray()) {
        throw malformed(table, "list of rows");
    }
    co_return SelectedRows{answer.value.toArray(), answer.unreadable};
}

QCoro::Task<QJsonArray> rowsOf(QCoro::Task<JsonAnswer> request, QString table)
{
    const JsonAnswer answer = co_await request;
    co_return listOf(answer, table);
}

// A write answers nothing unless the rows were asked for.
QCoro::Task<QJsonArray> writtenRowsOf(QCoro::Task<JsonAnswer> request, QString table)
{
    const JsonAnswer answer = co_await request;
    // A write with Returning::Minimal normally ends here; the caller gets an empty array, which
    // looks the same as a write that returned no rows.
    if (answer.value.isNull()) {
        co_return QJsonArray();
    }
    co_return listOf(answer, table);
}

QCoro::Task<QJsonObject> objectOf(QCoro::Task<JsonAnswer> request, QString table)
{
    const JsonAnswer answer = co_await request;
    if (!answer.value.isObject()) {
        throw malformed(table, "row");
    }
    co_return answer.value.toObject();
}

QCoro::Task<JsonAnswer> failed(std::exception_ptr error)
{
    std::rethrow_exception(error);
    // Never reached, but the co_return makes this function a coroutine. Without it the exception
    // would leave at the call instead of being kept in the task.
    co_return JsonAnswer();
}

} // namespace

QCoro::Task<JsonAnswer> TableQuery::request(QByteArray verb, QJsonValue body,
                                            QList<QPair<QString, QString>> parameters, QByteArray prefer,
                                            bool singleObject, std::exception_ptr error) const
{
    // The builder's own error wins over the one passed in, since it came first. In both cases the
    // client is not touched.
    if (m_error || error) {
        return failed(m_error ? m_error : error);
    }
    return m_client->runTableRequest(m_table, std::move(verb), std::move(body), std::move(parameters),
                                     std::move(prefer), singleObject);
}

// Like the other terminal operations this is a plain function, not a coroutine: it reads the
// query's members before it returns, and the task holds its own copies.
QCoro::Task<SelectedRows> TableQuery::getRows() const
{
    return selectedRowsOf(request("GET", QJsonValue::Undefined, parameters(), {}, false), m_table);
}

QCoro::Task<QJsonArray> TableQuery::get() const
{
    return rowsOf(request("GET", QJsonValue::Undefined, parameters(), {}, false), m_table);
}

QCoro::Task<QJsonObject> TableQuery::single() const
{
    // The only request with singleObject set: the answer must be one object, and a list counts as
    // malformed.
    return objectOf(request("GET", QJsonValue::Undefined, parameters(), {}, true), m_table);
}

// Order, limit and offset are left out, so limit(1) before remove() does not narrow the deletion;
// only the filters decide which rows a write touches.
QList<QPair<QString, QString>> TableQuery::writeParameters(Returning returning) const
{
    QList<QPair<QString, QString>> parameters = m_filters;
    if (returning == Returning::Rows) {
        parameters.append({QStringLiteral("select"), m_select});
    }
    return parameters;
}

QCoro::Task<QJsonArray> TableQuery::insert(QJsonValue rows, Returning returning) const
{
    return writtenRowsOf(request("POST", rows, writeParameters(returning), preferReturn(returning), false),
                         m_table);
}

QCoro::Task<QJsonArray> TableQuery::upsert(QJsonValue rows, QString onConflict, Returning returning) const
{
    QList<QPair<QString, QString>> parameters = writeParameters(returning);
    // This const method cannot record a failure in m_error, so it passes the error to request()
    // separately. The parameter is appended even for a bad name, but then nothing is sent. Only a
    // single column passes the check, not a comma-separated list.
    std::exception_ptr error;
    if (!onConflict.isEmpty()) {
        error = failureOf([&] { requireColumn(onConflict); });
        parameters.append({QStringLiteral("on_conflict"), onConflict});
    }
    // Both preferences travel in one comma-separated value, for example
    // resolution=merge-duplicates,return=minimal. Without the first part this would be the same
    // POST that insert() sends.
    return writtenRowsOf(request("POST", rows, parameters,
                                 "resolution=merge-duplicates," + preferReturn(returning), false, error),
                         m_table);
}

QCoro::Task<QJsonArray> TableQuery::update(QJsonObject values, Returning returning) const
{
    return writtenRowsOf(request("PATCH", values, writeParameters(returning), preferReturn(returning), false),
                         m_table);
}

QCoro::Task<QJsonArray> TableQuery::remove(Returning returning) const
{
    return writtenRowsOf(
        request("DELETE", QJsonValue::Undefined, writeParameters(returning), preferReturn(returning), false),
        m_table);
}
