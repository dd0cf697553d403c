// The tenant write guard: which statement texts it refuses while the company is
// read-only, whole-batch refusal, and the depth of guarded sync runs.
#include "core/database/tenant_write_guard.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <exception>
#include <optional>
#include <stdexcept>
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

template <typename Check> bool refusedBy(Check check)
{
    try {
        check();
        return false;
    } catch (const ReadOnlyTenantException &) {
        return true;
    }
}

bool refused(const QString &sql)
{
    return refusedBy([&] { TenantWriteGuardInterceptor::_check(sql); });
}

bool batchRefused(const QStringList &statements)
{
    return refusedBy([&] { TenantWriteGuardInterceptor::_checkBatch(statements); });
}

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

TEST_F(TenantWriteGuardTest, ChecksStatementTextByFlagAndDepth)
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
        // Read-only: the queue tables pass, whatever the letter case or quoting.
        {"INSERT INTO pending_pushes (target_table_name) VALUES (?)", true, false, false},
        {"INSERT INTO \"PENDING_UPLOADS\" (bucket_id) VALUES (?)", true, false, false},
        {"UPDATE pending_deletions SET retry_count = 1", true, false, false},
        {"DELETE FROM pending_uploads WHERE id = ?", true, false, false},
        // Read-only: what is not one of the four write forms at the start passes.
        {"SELECT * FROM clients", true, false, false},
        {"CREATE TABLE IF NOT EXISTS \"x\" (\"id\" INTEGER NOT NULL)", true, false, false},
        {"DROP TABLE clients", true, false, false},
        {"PRAGMA user_version = 38", true, false, false},
        {"-- note\nINSERT INTO clients DEFAULT VALUES", true, false, false},
        {"/* note */ DELETE FROM clients", true, false, false},
        {"WITH x AS (SELECT 1) INSERT INTO clients (id) SELECT * FROM x", true, false, false},
        {"SELECT 1;\nDELETE FROM clients", true, false, false},
        // Read-only inside a guarded run: every write passes.
        {"INSERT INTO interventions (client_name) VALUES (?)", true, true, false},
        {"DELETE FROM clients WHERE id = ?", true, true, false},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        TenantWriteGuard::setReadOnly(c.readOnly);
        Gate gate;
        Outcome<bool> run;
        if (c.insideGuardedRun) {
            capture(TenantWriteGuard::runSync([&]() -> QCoro::Task<void> { co_await gate.wait(); }), run);
            ASSERT_EQ(TenantWriteGuard::depth(), 1);
        }
        EXPECT_EQ(refused(QString::fromUtf8(c.sql)), c.refused);
        gate.open();
    }
}

TEST_F(TenantWriteGuardTest, OneRefusedStatementRefusesTheWholeBatch)
{
    TenantWriteGuard::setReadOnly(true);
    const QStringList mixed = {"INSERT INTO pending_pushes (record_id) VALUES (?)",
                               "UPDATE interventions SET status = ?"};
    EXPECT_TRUE(batchRefused(mixed));
    EXPECT_TRUE(
        batchRefused({"UPDATE interventions SET status = ?", "INSERT INTO pending_pushes DEFAULT VALUES"}));
    EXPECT_FALSE(batchRefused({"INSERT INTO pending_pushes DEFAULT VALUES", "SELECT * FROM clients"}));
    EXPECT_FALSE(batchRefused({}));

    TenantWriteGuard::setReadOnly(false);
    EXPECT_FALSE(batchRefused(mixed));
}

TEST_F(TenantWriteGuardTest, WritesPassUntilTheLastOverlappingRunEnds)
{
    TenantWriteGuard::setReadOnly(true);
    const QString insert = "INSERT INTO interventions (client_name) VALUES (?)";
    EXPECT_TRUE(refused(insert));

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
    EXPECT_FALSE(refused(insert));

    first.open();
    ASSERT_TRUE(a.done);
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(TenantWriteGuard::depth(), 1);
    EXPECT_FALSE(refused(insert));

    second.open();
    ASSERT_TRUE(b.done);
    EXPECT_EQ(b.value, 2);
    EXPECT_EQ(TenantWriteGuard::depth(), 0);
    EXPECT_TRUE(refused(insert));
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
    EXPECT_TRUE(refused("UPDATE clients SET name = ?"));
}

TEST_F(TenantWriteGuardTest, RefusalNamesItselfInItsText)
{
    const QString text = QString::fromUtf8(ReadOnlyTenantException().what());
    EXPECT_TRUE(text.startsWith("ReadOnlyTenantException"));
    EXPECT_TRUE(text.contains("sola lettura"));
}
