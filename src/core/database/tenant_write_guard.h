// Refuses writes to company data while the signed-in company is read-only
// (its deletion is scheduled), so nothing new is created that the cloud would
// never take. Writes to the local queue tables ("pending_...") pass all the
// same, and so do the writes of a sync: those made through a sync's own
// handle of the database (AppDatabase::syncWriter()), which only the sync
// holds. Nothing process-wide is lifted while a sync runs, so a screen's
// write made while a sync waits on the network is refused as at any time.
//
// Which tables a statement writes comes from SQLite itself: the database
// worker's connection reports them through its authorizer while it prepares
// the statement (StatementAccess), so no form of SQL text (WITH ... INSERT, a
// leading comment, a trigger) writes past the guard. The read-only flag is
// process-wide and touched on the UI thread only (asserted): its value when
// a statement is called travels with the statement to the worker, together
// with whether the statement is a sync's, and the check runs there before
// the statement does.
#pragma once

#include "core/database/sql/sqlite_connection.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>

// The error of a refused write. It carries nothing: every refusal is the same.
class ReadOnlyTenantException : public std::exception {
public:
    const char *what() const noexcept override;
};

// Whether the error is a refused write (a ReadOnlyTenantException), which the
// uncaught-error hook shows with its own text.
bool isReadOnlyRefusal(std::exception_ptr error);

class TenantWriteGuard {
public:
    // The guard for one statement, carried by it to the worker.
    struct State {
        bool readOnly = false;
        // The statement was made through a sync's handle of the database.
        bool syncWrite = false;
        bool refusesWrites() const { return readOnly && !syncWrite; }
    };
    // The guard now for a statement made through a handle whose writes are
    // (or are not) a sync's.
    static State state(bool syncWrite = false);

    // True while the signed-in company is read-only; only the company's
    // read-only state sets it.
    static bool readOnly();
    static void setReadOnly(bool readOnly);
};

// The check of one statement, run on the database worker after SQLite has
// prepared it and before it runs. Reads, transaction control and schema
// statements write no table's rows and always pass.
class TenantWriteGuardInterceptor {
public:
    // Returns normally or throws ReadOnlyTenantException: a statement is
    // refused when the state refuses writes and it writes a table whose name
    // does not begin with "pending_" (in any letter case).
    static void _check(const TenantWriteGuard::State &state, const StatementAccess &access);
};
