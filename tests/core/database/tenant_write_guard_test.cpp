// The tenant write guard: which statements it refuses while the company is
// read-only (the tables written as SQLite reports them, whatever the text
// looks like), the writes of a sync that pass it, and its use on the UI
// thread only.
#include "core/database/tenant_write_guard.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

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

    bool refused(const QString &sql, bool syncWrite = false)
    {
        m_db.setAccessCheck([state = TenantWriteGuard::state(syncWrite)](const StatementAccess &access) {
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
    void TearDown() override { TenantWriteGuard::setReadOnly(false); }
};

} // namespace

TEST_F(TenantWriteGuardTest, ChecksTheTablesAStatementWritesByFlagAndSync)
{
    struct Case {
        const char *sql;
        bool readOnly;
        bool syncWrite;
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
        // Read-only, a sync's write: every write passes.
        {"INSERT INTO interventions (client_name) VALUES (?)", true, true, false},
        {"DELETE FROM clients WHERE id = ?", true, true, false},
    };

    GuardedConnection db;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        TenantWriteGuard::setReadOnly(c.readOnly);
        EXPECT_EQ(db.refused(QString::fromUtf8(c.sql), c.syncWrite), c.refused);
    }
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
