// Refuses writes to company data while the signed-in company is read-only
// (its deletion is scheduled), so nothing new is created that the cloud would
// never take. Writes to the local queue tables ("pending_...") and every write
// made while a guarded sync run is active pass all the same.
//
// Which tables a statement writes comes from SQLite itself: the database
// worker's connection reports them through its authorizer while it prepares
// the statement (StatementAccess), so no form of SQL text (WITH ... INSERT, a
// leading comment, a trigger) writes past the guard. The guard's state is
// process-wide and touched on the UI thread only (asserted): its value when a
// statement is called travels with the statement to the worker, where the
// check runs before the statement does.
#pragma once

#include "core/database/sql/sqlite_connection.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>

// The error of a refused write. It carries nothing: every refusal is the same.
class ReadOnlyTenantException : public std::exception {
public:
    const char *what() const noexcept override;
};

class TenantWriteGuard {
public:
    // The guard at one moment, carried by a statement to the worker.
    struct State {
        bool readOnly = false;
        int depth = 0;
        bool refusesWrites() const { return readOnly && depth == 0; }
    };
    static State state();

    // True while the signed-in company is read-only; only the company's
    // read-only state sets it.
    static bool readOnly();
    static void setReadOnly(bool readOnly);

    // Number of guarded runs that have started and not yet ended.
    static int depth();

    // Runs an asynchronous action with the guard suspended: while any guarded
    // run is in progress every write of the process passes, so a read-only
    // company still receives the rows the server sends. Runs may overlap or
    // nest; each holds its own share of the depth until it ends, also when the
    // action fails, whose error reaches the caller unchanged.
    template <typename T> static QCoro::Task<T> runSync(std::function<QCoro::Task<T>()> action)
    {
        const DepthHold hold;
        co_return co_await action();
    }
    static QCoro::Task<void> runSync(std::function<QCoro::Task<void>()> action);

private:
    // Holds one unit of depth for its lifetime; the destructor also runs when
    // the awaited action throws.
    class DepthHold {
    public:
        DepthHold();
        ~DepthHold();
        DepthHold(const DepthHold &) = delete;
        DepthHold &operator=(const DepthHold &) = delete;
    };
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
