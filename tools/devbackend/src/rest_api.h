// The REST interface over the synced tables: select, insert, upsert, update
// and delete under /rest/v1/<table>, and procedure calls under
// /rest/v1/rpc/<name>. Every statement runs as the request role with the
// caller's company set, so the row-level policies decide what a caller sees
// and may write.
#pragma once

#include "caller.h"
#include "database.h"
#include "http_reply.h"
#include "rest_query.h"
#include "schema_catalog.h"
#include "settings.h"

#include <functional>
#include <httplib.h>

namespace devbackend {

class RestApi {
public:
    RestApi(Database &database, const SchemaCatalog &catalog, const Settings &settings);

    HttpReply table(const httplib::Request &request, const std::string &tableName,
                    const CallerResolution &caller);
    HttpReply procedure(const httplib::Request &request, const std::string &name,
                        const CallerResolution &caller);

    // A database failure in the REST error shape, with the status the hosted
    // backend gives it.
    static HttpReply pgErrorReply(const PgError &error, bool signedIn);

private:
    HttpReply asCaller(const CallerResolution &caller, const std::function<HttpReply(PgConnection &)> &body);

    // Runs a data-changing statement (without RETURNING) and answers as the
    // request's preferences ask: the written rows only when asked for them.
    HttpReply write(const httplib::Request &request, const RestQuery &query, const std::string &sql,
                    const SqlParams &params, int status, const CallerResolution &caller);
    HttpReply select(const httplib::Request &request, const TableInfo &table, const CallerResolution &caller);
    HttpReply insert(const httplib::Request &request, const TableInfo &table, const CallerResolution &caller);
    HttpReply update(const httplib::Request &request, const TableInfo &table, const CallerResolution &caller);
    HttpReply remove(const httplib::Request &request, const TableInfo &table, const CallerResolution &caller);

    Database &m_database;
    const SchemaCatalog &m_catalog;
    const Settings &m_settings;
};

} // namespace devbackend
