// Helpers of the database tests: wait for a task (awaitTask), record what a
// stream emits, capture printed lines, and record the thread of every SQLite
// statement.
#pragma once

#include "core/database/app_database.h"
#include "core/database/sql/sqlite_connection.h"
#include "core/utils/stream.h"
#include "support/await_task.h"
#include "support/scoped_env.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

// Points the C library and Qt's local time at another zone while it lives.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone)
    {
        m_env.emplace().set("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        // TZ is restored first, then read again.
        m_env.reset();
        tzset();
    }

private:
    std::optional<ScopedEnv> m_env;
};

template <typename T> class StreamRecorder {
public:
    explicit StreamRecorder(const Stream<T> &stream)
        : m_subscription(stream.listen([this](const T &v) { values.append(v); },
                                       [this](std::exception_ptr e) { errors.append(e); }))
    {
    }
    bool waitForCount(qsizetype count)
    {
        return QTest::qWaitFor([&] { return values.size() >= count; });
    }
    void cancel() { m_subscription.cancel(); }

    QList<T> values;
    QList<std::exception_ptr> errors;

private:
    Subscription m_subscription;
};

// Collects debug/info lines printed while it lives.
class MessageCapture {
public:
    MessageCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            QMutexLocker lock(&s_current->m_mutex);
            s_current->m_lines.append(message);
        });
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines()
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    static inline MessageCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QMutex m_mutex;
    QStringList m_lines;
};

// Records the thread and text of every statement while it lives.
class StatementRecorder {
public:
    StatementRecorder()
    {
        SqliteConnection::setStatementObserver([this](const QString &sql) {
            QMutexLocker lock(&m_mutex);
            m_statements.append({QThread::currentThread(), sql});
        });
    }
    ~StatementRecorder() { SqliteConnection::setStatementObserver({}); }
    QList<std::pair<QThread *, QString>> statements()
    {
        QMutexLocker lock(&m_mutex);
        return m_statements;
    }

private:
    QMutex m_mutex;
    QList<std::pair<QThread *, QString>> m_statements;
};

// Round trips through both threads of the database, with the events in
// between (a short statement's outcome may be taken without the event loop):
// any re-run of a watched query that a finished write scheduled has
// delivered its result afterwards.
inline void settle(AppDatabase &db)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        awaitTask(db.customSelect(QStringLiteral("SELECT 1")));
        awaitTask(db.select(db.superAdminSettings()).limit(0).get());
        QCoreApplication::processEvents();
    }
}

// A database in a fresh temporary folder, with the push queue at hand.
class DatabaseFixture : public ::testing::Test {
protected:
    static QList<qint64> recordIdsOf(const QList<PendingPush> &rows)
    {
        QList<qint64> ids;
        for (const auto &row : rows) {
            ids.append(row.recordId);
        }
        return ids;
    }

    QTemporaryDir dir;
    AppDatabase db{dir.filePath("vantoro.sqlite")};
    PendingPushesTable t = db.pendingPushes();
};
