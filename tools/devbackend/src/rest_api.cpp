// REST handling of tables and procedures.
#include "rest_api.h"

#include "request_scope.h"
#include "rest_query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <set>

namespace devbackend {

namespace {

// Turns REST requests into SQL and the results into HTTP replies. table() looks up the table and
// picks a handler by method; the handler parses query and body, checks names against the catalog,
// binds values as parameters and passes the SQL on to asCaller(), which runs it in a transaction
// under the caller's role. Replies are built inside that transaction, so an error thrown there
// still stops the write. A request that can't be parsed is answered before a transaction begins.
const char *const kObjectMediaType = "application/vnd.pgrst.object+json";

struct Preferences {
    bool representation = false;
    bool mergeDuplicates = false;
    bool ignoreDuplicates = false;
    bool missingDefault = false; // keys an object lacks take the column's default, not null
    bool exactCount = false;     // a select answers the total in Content-Range
};

Preferences preferences(const httplib::Request &request)
{
    Preferences prefer;
    const std::size_t count = request.get_header_value_count("Prefer");
    // Prefer may come as several headers, and one header may list several preferences, so each
    // value is searched for every flag, and a flag once set stays set.
    for (std::size_t i = 0; i < count; ++i) {
        const std::string value = request.get_header_value("Prefer", i);
        prefer.representation |= value.find("return=representation") != std::string::npos;
        prefer.mergeDuplicates |= value.find("resolution=merge-duplicates") != std::string::npos;
        prefer.ignoreDuplicates |= value.find("resolution=ignore-duplicates") != std::string::npos;
        prefer.missingDefault |= value.find("missing=default") != std::string::npos;
        prefer.exactCount |= value.find("count=exact") != std::string::npos;
    }
    return prefer;
}

bool wantsObject(const httplib::Request &request)
{
    return request.get_header_value("Accept").find(kObjectMediaType) != std::string::npos;
}

// Wraps a statement that yields rows under alias "t" into one row of
// (JSON array, row count, first row as JSON), each row's JSON as rowJson
// (over alias "x") makes it.
std::string aggregated(const std::string &rowsSql, const std::string &rowJson = "x")
{
    // Aggregates without GROUP BY give exactly one row even over no input, so rowsReply() can read
    // row 0 without checking. json_agg over no rows is null; coalesce makes that an empty array,
    // while the third column stays null and is only read when the count is 1.
    return "SELECT coalesce(json_agg(" + rowJson + "), '[]'::json)::text, count(*), (json_agg(" + rowJson +
           ") -> 0)::text FROM (" + rowsSql + ") x";
}

// The JSON answer of a statement built by aggregated(). With the object
// media type exactly one row must have come back; otherwise the statement is
// undone by throwing inside its transaction.
HttpReply rowsReply(const PgResult &result, int status, bool asObject)
{
    if (asObject) {
        const std::string count = result.value(0, 1);
        if (count != "1") {
            throw RestError(406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                            "The result contains " + count + " rows");
        }
        HttpReply reply = rawJsonReply(status, result.value(0, 2));
        reply.contentType = std::string(kObjectMediaType) + "; charset=utf-8";
        return reply;
    }
    return rawJsonReply(status, result.value(0, 0));
}

HttpReply writeReply(const PgResult &result, int status, const Preferences &prefer, bool asObject)
{
    if (!prefer.representation && !asObject) {
        return emptyReply(status == 200 ? 204 : status);
    }
    return rowsReply(result, status, asObject);
}

// The request body as a list of objects that all carry the same keys, each
// key a column of the table.
struct WriteBody {
    // A single object is wrapped in an array, so insert() can read both forms as a record set and
    // update() can take element 0.
    std::string json; // always a JSON array
    // Free of duplicates: sorted when taken from the object keys, in the order named when taken
    // from the payload columns.
    std::vector<std::string> columns;
    bool isArray = false;
    std::size_t rows = 0;
    // With named payload columns: the keys of each object among them.
    std::vector<std::set<std::string>> rowKeys;
    // Can only become true with named payload columns, since otherwise all objects must have the
    // same keys. insert() uses it to decide whether it needs a separate value list for each row.
    bool someKeyMissing = false;
};

[[noreturn]] void unknownColumn(const TableInfo &table, const std::string &name)
{
    throw RestError(400, "PGRST204",
                    "Could not find the '" + name + "' column of '" + table.name + "' in the schema cache");
}

// Works in two modes. With payload columns, that list decides what is written and other keys in
// the objects are ignored; without it, the keys themselves are the columns and must agree between
// objects. Either way each resulting column is one the table has, so the callers can put the names
// into SQL after quoting.
WriteBody parseWriteBody(const std::string &body, const TableInfo &table, bool allowArray,
                         const std::optional<std::vector<std::string>> &payloadColumns = std::nullopt)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
    if (error.error != QJsonParseError::NoError ||
        (!document.isObject() && !(allowArray && document.isArray()))) {
        throw RestError(400, "PGRST102", "Empty or invalid json");
    }
    WriteBody parsed;
    parsed.isArray = document.isArray();
    const QJsonArray rows = document.isArray() ? document.array() : QJsonArray{document.object()};
    if (payloadColumns) {
        // The named columns are written; each object may carry any keys.
        for (const std::string &name : *payloadColumns) {
            if (table.column(name) == nullptr) {
                unknownColumn(table, name);
            }
            // A column named twice is kept once, because PostgreSQL rejects an INSERT that lists
            // the same column twice.
            if (std::find(parsed.columns.begin(), parsed.columns.end(), name) == parsed.columns.end()) {
                parsed.columns.push_back(name);
            }
        }
        for (const QJsonValue &row : rows) {
            if (!row.isObject()) {
                throw RestError(400, "PGRST102", "Empty or invalid json");
            }
            std::set<std::string> present;
            for (const std::string &name : parsed.columns) {
                if (row.toObject().contains(QString::fromStdString(name))) {
                    present.insert(name);
                }
            }
            // present holds a subset of the columns, so a smaller size means that at least one key
            // is missing from this object.
            parsed.someKeyMissing |= present.size() != parsed.columns.size();
            parsed.rowKeys.push_back(std::move(present));
        }
        parsed.json = compactJson(rows);
        parsed.rows = static_cast<std::size_t>(rows.size());
        return parsed;
    }
    std::optional<QStringList> keys;
    for (const QJsonValue &row : rows) {
        if (!row.isObject()) {
            throw RestError(400, "PGRST102", "Empty or invalid json");
        }
        QStringList rowKeys = row.toObject().keys();
        rowKeys.sort();
        // Both lists are sorted, so objects with the same keys in a different order match. Only
        // neighbours need comparing, as equality carries on from row to row.
        if (keys && *keys != rowKeys) {
            throw RestError(400, "PGRST102", "All object keys must match");
        }
        keys = rowKeys;
    }
    // An empty array leaves keys unset and gives no rows and no columns, whereas an array with one
    // empty object gives one row and no columns. insert() treats the two differently.
    for (const QString &key : keys.value_or(QStringList())) {
        const std::string name = key.toStdString();
        if (table.column(name) == nullptr) {
            unknownColumn(table, name);
        }
        parsed.columns.push_back(name);
    }
    parsed.json = compactJson(rows);
    parsed.rows = static_cast<std::size_t>(rows.size());
    return parsed;
}

std::string columnList(const std::vector<std::string> &columns)
{
    std::string sql;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i == 0 ? "" : ", ") + quoteIdentifier(columns[i]);
    }
    return sql;
}

// A JSON value as the text a parameter of its SQL type is read from.
std::optional<std::string> argumentText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    // An argument the request leaves out reads as Undefined and is treated like an explicit null.
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::Bool:
        return value.toBool() ? "true" : "false";
    case QJsonValue::String:
        return value.toString().toStdString();
    default:
        // Numbers, arrays and objects keep their JSON spelling, which the parameter's type cast
        // then reads.
        return compactJson(value);
    }
}

} // namespace

// Only references are kept, so the database, catalog and settings must outlive this object.
RestApi::RestApi(Database &database, const SchemaCatalog &catalog, const Settings &settings)
    : m_database(database), m_catalog(catalog), m_settings(settings)
{
}

HttpReply RestApi::pgErrorReply(const PgError &error, bool signedIn)
{
    const std::string &state = error.sqlstate;
    int status = 500;
    // The exact codes have to be tested before the class prefixes below, which would catch them
    // too: 42501 and 42883 also begin with 42, and 23505 and 23503 with 23. Insufficient privilege
    // becomes 401 for an anonymous caller and 403 for one who is signed in.
    if (state == "42501") {
        status = signedIn ? 403 : 401;
    } else if (state == "42883") {
        status = 404;
    } else if (state == "23505" || state == "23503") {
        // Unique and foreign key violations count as conflicts. Another integrity error, such as
        // the not-null violation 23502, falls through to the class test and gives 400.
        status = 409;
    } else if (state.rfind("08", 0) == 0 || state == "57014") {
        // Class 08 covers connection failures, and 57014 is a cancelled query, which is also what
        // the statement timeout set in enterCallerScope() raises.
        status = 503;
    } else if (state.rfind("22", 0) == 0 || state.rfind("23", 0) == 0 || state.rfind("42", 0) == 0 ||
               state == "P0001") {
        status = 400;
    }
    return restErrorReply(status, state, error.what(), error.detail, error.hint);
}

HttpReply RestApi::asCaller(const CallerResolution &caller,
                            const std::function<HttpReply(PgConnection &)> &body)
{
    // The catches are outside runAsCaller(), so an exception from the body first passes through
    // the transaction and only then becomes a reply. Catching it inside the body would hide the
    // failure from the transaction.
    try {
        return runAsCaller(m_database, caller, body);
    } catch (const PgError &error) {
        return pgErrorReply(error, caller.signedIn());
    } catch (const RestError &error) {
        return restErrorReply(error.status, error.code, error.what(), error.details, error.hint);
    }
}

HttpReply RestApi::table(const httplib::Request &request, const std::string &tableName,
                         const CallerResolution &caller)
{
    const TableInfo *table = m_catalog.table(tableName);
    if (table == nullptr) {
        return restErrorReply(404, "PGRST205",
                              "Could not find the table 'public." + tableName + "' in the schema cache");
    }
    // Covers errors thrown while a handler parses the query and body. Errors raised while its
    // statement runs have already become replies in asCaller().
    try {
        if (request.method == "GET" || request.method == "HEAD") {
            return select(request, *table, caller);
        }
        if (request.method == "POST") {
            return insert(request, *table, caller);
        }
        if (request.method == "PATCH") {
            return update(request, *table, caller);
        }
        if (request.method == "DELETE") {
            return remove(request, *table, caller);
        }
    } catch (const RestError &error) {
        return restErrorReply(error.status, error.code, error.what(), error.details, error.hint);
    }
    return restErrorReply(405, "PGRST117", "Unsupported HTTP method: " + request.method);
}

HttpReply RestApi::select(const httplib::Request &request, const TableInfo &table,
                          const CallerResolution &caller)
{
    const RestQuery query(table, queryParams(request.target), requestRoleOf(caller));
    SqlParams params;
    // maxRows is both the default and the ceiling: if it is 1000, no limit gives 1000, limit=5000
    // gives 1000 and limit=10 gives 10.
    const long long limit =
        std::min<long long>(query.limit().value_or(m_settings.maxRows), m_settings.maxRows);
    std::string sql = "SELECT " + query.selectSql(true) + " FROM public." + quoteIdentifier(table.name) +
                      " AS t WHERE " + query.whereSql(params) + query.orderSql() + " LIMIT " +
                      std::to_string(limit);
    if (query.offset()) {
        sql += " OFFSET " + std::to_string(*query.offset());
    }
    const bool asObject = wantsObject(request);
    const bool exactCount = preferences(request).exactCount;
    // The count has its own parameter list because placeholders are numbered by position in the
    // list. Reusing params with one filter would name the count's value $2 instead of $1.
    SqlParams countParams;
    const std::string countSql = "SELECT count(*) FROM public." + quoteIdentifier(table.name) +
                                 " AS t WHERE " + query.whereSql(countParams);
    return asCaller(caller, [&](PgConnection &connection) {
        const PgResult result = connection.exec(aggregated(sql, query.rowJsonSql()), params.values());
        HttpReply reply = rowsReply(result, 200, asObject);
        if (asObject) {
            return reply;
        }
        // The range of rows answered and, when asked, the total that the
        // filters give (limit and offset aside): "0-24/3573", "*/0".
        const long long rows = std::stoll(result.value(0, 1));
        const long long first = query.offset().value_or(0);
        std::optional<long long> total;
        if (exactCount) {
            // Runs in the same transaction and role as the select, so the row-level policies
            // filter the total as they filter the rows.
            total = std::stoll(connection.exec(countSql, countParams.values()).value(0, 0));
        }
        const std::string range =
            rows > 0 ? std::to_string(first) + "-" + std::to_string(first + rows - 1) : "*";
        reply.headers.emplace_back("Content-Range", range + "/" + (total ? std::to_string(*total) : "*"));
        // Partial content is reported only if the total is known and rows remain after this page.
        // Offset 0 with 25 rows of 3573 gives 206; offset 3550 with the last 23 rows reaches 3573
        // and stays 200.
        if (total && first + rows < *total) {
            reply.status = 206;
        }
        return reply;
    });
}

HttpReply RestApi::write(const httplib::Request &request, const RestQuery &query, const std::string &sql,
                         const SqlParams &params, int status, const CallerResolution &caller)
{
    const Preferences prefer = preferences(request);
    const bool asObject = wantsObject(request);
    if (!prefer.representation && !asObject) {
        // Nothing to answer but the status: the statement returns nothing,
        // so a caller may write rows it may not read (a problem report).
        return asCaller(caller, [&](PgConnection &connection) {
            connection.exec(sql, params.values());
            // Updates and deletes pass 200, which becomes 204 as there is no body; an insert keeps
            // its 201.
            return emptyReply(status == 200 ? 204 : status);
        });
    }
    // The statement must name its table t, because the RETURNING list is written as t.column. The
    // written rows are then aliased t again, so the select list works on them unchanged. RETURNING
    // supplies the columns the role can read, and the outer select narrows them to those asked
    // for.
    const std::string statement = "WITH written AS (" + sql + " RETURNING " + query.returningSql() + ") " +
                                  aggregated("SELECT " + query.selectSql() + " FROM written AS t");
    return asCaller(caller, [&](PgConnection &connection) {
        return writeReply(connection.exec(statement, params.values()), status, prefer, asObject);
    });
}

HttpReply RestApi::insert(const httplib::Request &request, const TableInfo &table,
                          const CallerResolution &caller)
{
    const RestQuery query(table, queryParams(request.target), requestRoleOf(caller));
    const Preferences prefer = preferences(request);
    const WriteBody body = parseWriteBody(request.body, table, true, query.payloadColumns());
    // An empty array has nothing to insert, so it is answered without opening a transaction.
    if (body.rows == 0) {
        return prefer.representation ? rawJsonReply(201, "[]") : emptyReply(201);
    }

    SqlParams params;
    // The whole body is one parameter, and each row is extracted from it in SQL, so the number of
    // parameters doesn't grow with the number of rows.
    const std::string rowsParam = params.add(body.json, "jsonb");
    const std::string tableSql = "public." + quoteIdentifier(table.name);
    std::string sql = "INSERT INTO " + tableSql + " AS t";
    if (prefer.missingDefault && body.someKeyMissing) {
        // Row by row, a key the object lacks takes the column's default.
        sql += " (" + columnList(body.columns) + ") VALUES ";
        for (std::size_t row = 0; row < body.rows; ++row) {
            sql += row == 0 ? "(" : ", (";
            for (std::size_t i = 0; i < body.columns.size(); ++i) {
                const std::string &column = body.columns[i];
                // For columns a and b and a body of two objects where only the second has b, the
                // list becomes (row 0's a, DEFAULT), (row 1's a, row 1's b). DEFAULT is allowed as
                // an item of an INSERT's VALUES list but not in a SELECT, hence the separate form.
                sql += (i == 0 ? "" : ", ") +
                       (body.rowKeys[row].count(column) != 0
                            ? "(jsonb_populate_record(NULL::" + tableSql + ", " + rowsParam + " -> " +
                                  std::to_string(row) + "))." + quoteIdentifier(column)
                            : std::string("DEFAULT"));
            }
            sql += ")";
        }
    } else {
        // The record set has every column of the table, with null where the body has no key.
        // Listing just the body's columns on both sides keeps those nulls out, so unnamed columns
        // take their defaults.
        if (!body.columns.empty()) {
            sql += " (" + columnList(body.columns) + ") SELECT " + columnList(body.columns);
        } else {
            // Objects without keys: a SELECT with no columns still yields one row per object, and
            // each is inserted with defaults only.
            sql += " SELECT";
        }
        sql += " FROM jsonb_populate_recordset(NULL::" + tableSql + ", " + rowsParam + ")";
    }
    if (prefer.mergeDuplicates || prefer.ignoreDuplicates) {
        // Only the columns the body carries are written, so an upsert keeps
        // every stored value it did not name. With a conflict target other
        // than the key, the key itself is among them (an upsert on
        // "company_code" can replace the id).
        const std::vector<std::string> &target =
            query.onConflict().empty() ? table.primaryKey : query.onConflict();
        const std::set<std::string> targetColumns(target.begin(), target.end());
        const std::vector<std::string> readable = table.readableColumns(requestRoleOf(caller));
        // A column the role may write but not read (its own password) is
        // taken from the body: reading EXCLUDED needs the read privilege.
        std::string sameRow;
        // Builds the condition that finds the body's object for the conflicting row by its target
        // columns. IS NOT DISTINCT FROM treats two nulls as equal, where = would give null and
        // find nothing.
        for (const std::string &column : target) {
            sameRow += (sameRow.empty() ? "" : " AND ") + ("b." + quoteIdentifier(column)) +
                       " IS NOT DISTINCT FROM EXCLUDED." + quoteIdentifier(column);
        }
        std::string assignments;
        for (const std::string &column : body.columns) {
            // The stored row was found by these columns, so they already match and need no
            // assignment.
            if (targetColumns.count(column) != 0) {
                continue;
            }
            const std::string name = quoteIdentifier(column);
            const bool mayRead = std::find(readable.begin(), readable.end(), column) != readable.end();
            assignments +=
                (assignments.empty() ? "" : ", ") + name + " = " +
                (mayRead ? "EXCLUDED." + name
                         : "(SELECT b." + name + " FROM jsonb_populate_recordset(NULL::" + tableSql + ", " +
                               rowsParam + ") AS b WHERE " + sameRow + ")");
        }
        sql += " ON CONFLICT (" + columnList(target) + ")";
        // ignoreDuplicates wins if both preferences are sent. DO NOTHING also serves a body that
        // has only target columns, since DO UPDATE SET needs at least one assignment. Rows skipped
        // this way are not returned by RETURNING and so are missing from the answer.
        sql +=
            prefer.ignoreDuplicates || assignments.empty() ? " DO NOTHING" : " DO UPDATE SET " + assignments;
    }
    return write(request, query, sql, params, 201, caller);
}

HttpReply RestApi::update(const httplib::Request &request, const TableInfo &table,
                          const CallerResolution &caller)
{
    const RestQuery query(table, queryParams(request.target), requestRoleOf(caller));
    const WriteBody body = parseWriteBody(request.body, table, false);
    // An empty object leaves nothing to set, and an UPDATE without assignments isn't valid SQL, so
    // the request is answered as one that changed no rows.
    if (body.columns.empty()) {
        return preferences(request).representation ? rawJsonReply(200, "[]") : emptyReply(204);
    }
    SqlParams params;
    const std::string tableSql = "public." + quoteIdentifier(table.name);
    const std::string rowParam = params.add(body.json, "jsonb");
    std::string assignments;
    for (const std::string &column : body.columns) {
        // The left side of an assignment must be a bare column name in PostgreSQL; only the value
        // takes a prefix, here b for the record made from the body.
        assignments +=
            (assignments.empty() ? "" : ", ") + quoteIdentifier(column) + " = b." + quoteIdentifier(column);
    }
    // A body with name and the filter id=eq.5 gives SET name = b.name with the body as $1 and 5 as
    // $2. Both t and b have all the table's columns, so the filters need their t prefix to be
    // unambiguous.
    const std::string sql = "UPDATE " + tableSql + " AS t SET " + assignments +
                            " FROM jsonb_populate_record(NULL::" + tableSql + ", " + rowParam +
                            " -> 0) AS b WHERE " + query.whereSql(params);
    return write(request, query, sql, params, 200, caller);
}

HttpReply RestApi::remove(const httplib::Request &request, const TableInfo &table,
                          const CallerResolution &caller)
{
    const RestQuery query(table, queryParams(request.target), requestRoleOf(caller));
    SqlParams params;
    // With no filter whereSql() gives TRUE, so the statement covers every row the policies let the
    // role delete.
    const std::string sql =
        "DELETE FROM public." + quoteIdentifier(table.name) + " AS t WHERE " + query.whereSql(params);
    return write(request, query, sql, params, 200, caller);
}

HttpReply RestApi::procedure(const httplib::Request &request, const std::string &name,
                             const CallerResolution &caller)
{
    QJsonObject arguments;
    // An empty body means a call without arguments, not a JSON error.
    if (!request.body.empty()) {
        const auto parsed = parseJsonObject(request.body);
        if (!parsed) {
            return restErrorReply(400, "PGRST102", "Empty or invalid json");
        }
        arguments = *parsed;
    }
    std::vector<std::string> argumentNames;
    for (const QString &key : arguments.keys()) {
        argumentNames.push_back(key.toStdString());
    }
    // The argument names take part in the lookup along with the procedure's name, and are repeated
    // in the error below to show what was searched for.
    const ProcedureInfo *procedure = m_catalog.procedure(name, argumentNames);
    if (procedure == nullptr) {
        std::string signature;
        for (const std::string &argument : argumentNames) {
            signature += (signature.empty() ? "" : ", ") + argument;
        }
        return restErrorReply(
            404, "PGRST202",
            "Could not find the function public." + name + "(" + signature + ") in the schema cache",
            "Searched for the function public." + name +
                " with the given parameter names, but no matches were found in the schema cache.");
    }
    SqlParams params;
    std::string call = "public." + quoteIdentifier(procedure->name) + "(";
    // Goes through the declared arguments rather than the request's keys, so names and types in
    // the SQL come from the catalog. Named notation ties each value to its argument whatever the
    // order.
    for (std::size_t i = 0; i < procedure->arguments.size(); ++i) {
        const ColumnInfo &argument = procedure->arguments[i];
        const QJsonValue value = arguments.value(QString::fromStdString(argument.name));
        // A json argument takes the value's JSON text, a string included.
        const bool json = argument.type == "jsonb" || argument.type == "json";
        // A string for a json argument keeps its quotes, while a text argument gets the bare
        // characters. Null is left to argumentText() even for json, so it arrives as an SQL null
        // and not as the JSON value null.
        call += (i == 0 ? "" : ", ") + quoteIdentifier(argument.name) + " => " +
                params.add(json && !value.isNull() && !value.isUndefined() ? compactJson(value)
                                                                           : argumentText(value),
                           argument.type);
    }
    call += ")";
    // A set becomes a JSON array, empty if there are no rows; any other result is converted as the
    // single value it is.
    const std::string sql = procedure->returnsSet
                                ? "SELECT coalesce(json_agg(x), '[]'::json)::text FROM " + call + " AS x"
                                : "SELECT to_json(x)::text FROM " + call + " AS x";
    return asCaller(caller, [&](PgConnection &connection) {
        const PgResult result = connection.exec(sql, params.values());
        // A call that gives no row or an SQL null still has to answer valid JSON, so it answers
        // the literal null.
        return rawJsonReply(200, result.rows() == 0 || result.isNull(0, 0) ? "null" : result.value(0, 0));
    });
}

} // namespace devbackend
