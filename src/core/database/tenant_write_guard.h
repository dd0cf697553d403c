// Refuses writes to company data while the signed-in company is read-only
// (its deletion is scheduled), so nothing new is created that the cloud would
// never take. Writes to the local queue tables ("pending_...") and every write
// made while a guarded sync run is active pass all the same.
//
// The guard looks at statement text only; it does not run SQL. Its state is
// process-wide and touched on the UI thread only, before a statement is handed
// to the database worker, so it needs no lock.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

// The error of a refused write. It carries nothing: every refusal is the same.
class ReadOnlyTenantException : public std::exception {
public:
    const char *what() const noexcept override;
};

class TenantWriteGuard {
public:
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

// Checks statement text against the guard before the statement reaches the
// database worker. Reads, transaction control and schema statements are not
// writes to company data and always pass.
class TenantWriteGuardInterceptor {
public:
    // Returns normally or throws ReadOnlyTenantException.
    static void _check(const QString &sql);
    // Checks every statement of a batch, in order, before any of them runs:
    // one refused statement refuses the whole batch.
    static void _checkBatch(const QStringList &statements);
};
