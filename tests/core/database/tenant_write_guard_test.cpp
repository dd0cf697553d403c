// The tenant write guard: which statements it refuses while the company is
// read-only (the tables written as SQLite reports them, whatever the text
// looks like), the depth of guarded sync runs, and its use on the UI thread
// only.
#include "core/database/tenant_write_guard.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// Holds the coroutines that wait on it until opened, so a test decides when a
// guarded action ends. Coroutines await wait(), a small awaiter that points
// back here (the task machinery may copy what it awaits).
class Gate {
public:
    auto wait()
    {
        struct Awaiter {
            Gate *gate;
            bool await_ready() const noexcept { return gate->m_open; }
            void await_suspend(std::coroutine_handle<> handle) { gate->m_waiters.push_back(handle); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }
    void open()
    {
        m_open = true;
        const auto waiters = std::exchange(m_waiters, {});
        for (auto handle : waiters) {
            handle.resume();
        }
    }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// What a task ended with; a void task records true as its value.
template <typename T> struct Outcome {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T, typename V> QCoro::Task<void> capture(QCoro::Task<T> task, Outcome<V> &out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out.value = true;
        } else {
            out.value = co_await task;
        }
    } catch (...) {
        out.error = std::current_exception();
    }
    out.done = true;
}

// An in-memory database with company tables, queue tables and a trigger, on
// which the guard checks statements the way the database worker does: after
// SQLite has prepared them, with the guard's state at the time of the call.
class GuardedConnection {
public:
    GuardedConnection()
    {
        m_db.open(QStringLiteral(":memory:"));
        for (const char *sql : {
                 "CREATE TABLE clients (id INTEGER PRIMARY KEY, name TEXT)",
                 "CREATE TABLE interventions (id INTEGER PRIMARY KEY, client_name TEXT, status TEXT)",
                 "CREATE TABLE tickets (id INTEGER PRIMARY KEY)",
                 "CREATE TABLE pendingx (id INTEGER PRIMARY KEY)",
                 "CREATE TABLE pending_pushes (id INTEGER PRIMARY KEY, target_table_name TEXT, record_id INTEGER "
                 "UNIQUE)",
                 "CREATE TABLE pending_uploads (id INTEGER PRIMARY KEY, bucket_id TEXT)",
                 "CREATE TABLE pending_deletions (id INTEGER PRIMARY KEY, retry_count INTEGER)",
                 // A queue table whose trigger writes company data.
                 "CREATE TABLE pending_audit (id INTEGER PRIMARY KEY)",
                 "CREATE TRIGGER audit AFTER INSERT ON pending_audit BEGIN INSERT INTO clients (name) VALUES ('x'); "
                 "END",
                 "CREATE TEMP TABLE scratch (a)",
             }) {
            m_db.execute(QString::fromUtf8(sql));
        }
    }

    bool refused(const QString &sql)
    {
        m_db.setAccessCheck([state = TenantWriteGuard::state()](const StatementAccess &access) {
            TenantWriteGuardInterceptor::_check(state, access);
        });
        try {
            m_db.check({sql, {}, true});
            return false;
        } catch (const ReadOnlyTenantException &) {
            return true;
        }
    }

private:
    SqliteConnection m_db;
};

class TenantWriteGuardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TenantWriteGuard::depth(), 0); }
    void TearDown() override
    {
        TenantWriteGuard::setReadOnly(false);
        EXPECT_EQ(TenantWriteGuard::depth(), 0);
    }
};

} // namespace

TEST_F(TenantWriteGuardTest, ChecksTheTablesAStatementWritesByFlagAndDepth)
{
    struct Case {
        const char *sql;
        bool readOnly;
        bool insideGuardedRun;
        bool refused;
    };
    const Case cases[] = {
        // Not read-only: everything passes.
        {"INSERT INTO clients (name) VALUES (?)", false, false, false},
        {"DELETE FROM tickets WHERE id = ?", false, false, false},
        // Read-only: writes to company data are refused, in every recognised form.
        {"INSERT INTO clients (name) VALUES (?)", true, false, true},
        {"insert into \"clients\" (name) values (?)", true, false, true},
        {"  \n\tINSERT INTO clients DEFAULT VALUES", true, false, true},
        {"INSERT OR IGNORE INTO interventions (id) VALUES (?)", true, false, true},
        {"INSERT OR REPLACE INTO interventions (id) VALUES (?)", true, false, true},
        {"REPLACE INTO clients (id) VALUES (?)", true, false, true},
        {"UPDATE interventions SET status = ?", true, false, true},
        {"UPDATE OR REPLACE interventions SET status = ?", true, false, true},
        {"DELETE FROM tickets WHERE id = ?", true, false, true},
        {"INSERT INTO pendingx (id) VALUES (?)", true, false, true},
        // Read-only: whatever the text looks like, SQLite says what it writes.
        {"-- note\nINSERT INTO clients DEFAULT VALUES", true, false, true},
        {"/* note */ DELETE FROM clients", true, false, true},
        {"WITH x AS (SELECT 1) INSERT INTO clients (id) SELECT * FROM x", true, false, true},
        {"INSERT INTO pending_pushes (record_id) SELECT id FROM clients", true, false, false},
        {"INSERT INTO pending_audit DEFAULT VALUES", true, false, true},
        // Read-only: the queue tables pass, whatever the letter case or quoting.
        {"INSERT INTO pending_pushes (target_table_name) VALUES (?)", true, false, false},
        {"INSERT INTO \"PENDING_UPLOADS\" (bucket_id) VALUES (?)", true, false, false},
        {"UPDATE pending_deletions SET retry_count = 1", true, false, false},
        {"DELETE FROM pending_uploads WHERE id = ?", true, false, false},
        {"INSERT INTO pending_pushes (record_id) VALUES (1) ON CONFLICT (record_id) DO UPDATE SET "
         "target_table_name = 'x'",
         true, false, false},
        // Read-only: what writes no table's rows passes, and so do temporary tables.
        {"SELECT * FROM clients", true, false, false},
        {"CREATE TABLE IF NOT EXISTS \"x\" (\"id\" INTEGER NOT NULL)", true, false, false},
        {"DROP TABLE clients", true, false, false},
        {"PRAGMA user_version = 38", true, false, false},
        {"BEGIN", true, false, false},
        {"INSERT INTO scratch VALUES (1)", true, false, false},
        // Read-only inside a guarded run: every write passes.
        {"INSERT INTO interventions (client_name) VALUES (?)", true, true, false},
        {"DELETE FROM clients WHERE id = ?", true, true, false},
    };

    GuardedConnection db;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        TenantWriteGuard::setReadOnly(c.readOnly);
        Gate gate;
        Outcome<bool> run;
        if (c.insideGuardedRun) {
            capture(TenantWriteGuard::runSync([&]() -> QCoro::Task<void> { co_await gate.wait(); }), run);
            ASSERT_EQ(TenantWriteGuard::depth(), 1);
        }
        EXPECT_EQ(db.refused(QString::fromUtf8(c.sql)), c.refused);
        gate.open();
    }
}

TEST_F(TenantWriteGuardTest, WritesPassUntilTheLastOverlappingRunEnds)
{
    TenantWriteGuard::setReadOnly(true);
    GuardedConnection db;
    const QString insert = "INSERT INTO interventions (client_name) VALUES (?)";
    EXPECT_TRUE(db.refused(insert));

    Gate first, second;
    Outcome<int> a, b;
    capture(TenantWriteGuard::runSync<int>([&]() -> QCoro::Task<int> {
                co_await first.wait();
                co_return 1;
            }),
            a);
    capture(TenantWriteGuard::runSync<int>([&]() -> QCoro::Task<int> {
                co_await second.wait();
                co_return 2;
            }),
            b);
    EXPECT_EQ(TenantWriteGuard::depth(), 2);
    EXPECT_FALSE(db.refused(insert));

    first.open();
    ASSERT_TRUE(a.done);
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(TenantWriteGuard::depth(), 1);
    EXPECT_FALSE(db.refused(insert));

    second.open();
    ASSERT_TRUE(b.done);
    EXPECT_EQ(b.value, 2);
    EXPECT_EQ(TenantWriteGuard::depth(), 0);
    EXPECT_TRUE(db.refused(insert));
}

TEST_F(TenantWriteGuardTest, NestedRunsEachHoldTheirOwnDepth)
{
    Gate inner;
    Outcome<bool> run;
    int depthInside = -1;
    capture(TenantWriteGuard::runSync([&]() -> QCoro::Task<void> {
                co_await TenantWriteGuard::runSync([&]() -> QCoro::Task<void> {
                    depthInside = TenantWriteGuard::depth();
                    co_await inner.wait();
                });
            }),
            run);
    EXPECT_EQ(depthInside, 2);
    inner.open();
    ASSERT_TRUE(run.done);
    EXPECT_EQ(TenantWriteGuard::depth(), 0);
}

TEST_F(TenantWriteGuardTest, FailingRunRestoresDepthAndPassesTheSameErrorOn)
{
    TenantWriteGuard::setReadOnly(true);
    const std::exception_ptr thrown = std::make_exception_ptr(std::runtime_error("pull failed"));

    // Fails after suspending, as a network step would.
    Gate gate;
    Outcome<int> late;
    capture(TenantWriteGuard::runSync<int>([&]() -> QCoro::Task<int> {
                co_await gate.wait();
                std::rethrow_exception(thrown);
            }),
            late);
    EXPECT_EQ(TenantWriteGuard::depth(), 1);
    gate.open();
    ASSERT_TRUE(late.done);
    EXPECT_EQ(late.error, thrown);
    EXPECT_FALSE(late.value.has_value());
    EXPECT_EQ(TenantWriteGuard::depth(), 0);

    // Fails before its first suspension.
    Outcome<bool> early;
    capture(TenantWriteGuard::runSync([&]() -> QCoro::Task<void> {
                std::rethrow_exception(thrown);
                co_return;
            }),
            early);
    ASSERT_TRUE(early.done);
    EXPECT_EQ(early.error, thrown);
    EXPECT_EQ(TenantWriteGuard::depth(), 0);
    EXPECT_TRUE(GuardedConnection().refused("UPDATE clients SET name = ?"));
}

TEST_F(TenantWriteGuardTest, RefusalNamesItselfInItsText)
{
    const QString text = QString::fromUtf8(ReadOnlyTenantException().what());
    EXPECT_TRUE(text.startsWith("ReadOnlyTenantException"));
    EXPECT_TRUE(text.contains("sola lettura"));
}

TEST(TenantWriteGuardThreadTest, UseOffTheUiThreadEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { TenantWriteGuard::setReadOnly(true); }).join(), "used on the UI thread only");
    EXPECT_DEATH(std::thread([] { TenantWriteGuard::state(); }).join(), "used on the UI thread only");
}
