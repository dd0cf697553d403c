// Statements run as the caller of a request: the request's database role
// (devbackend_client for a client, devbackend_technician for a technician,
// devbackend_api for everyone else) with
// the caller's company, account and session set for the transaction, so that
// the row-level policies of schema.sql decide what they see and change.
#pragma once

#include "caller.h"
#include "database.h"
#include "schema_catalog.h"

namespace devbackend {

RequestRole requestRoleOf(const CallerResolution &caller);

class ServerClock;
// The clock whose now every request's statements see (auth.request_now());
// without one they see the database's.
void setRequestClock(const ServerClock *clock);

// Enters the caller's role and settings in a transaction just begun.
void enterCallerScope(PgConnection &connection, const CallerResolution &caller);

// Runs body(connection) in a transaction as the caller.
template <typename Body> auto runAsCaller(Database &database, const CallerResolution &caller, Body &&body)
{
    return database.transaction([&](PgConnection &connection) {
        enterCallerScope(connection, caller);
        return body(connection);
    });
}

} // namespace devbackend
