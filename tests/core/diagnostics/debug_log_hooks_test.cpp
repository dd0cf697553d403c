// The hooks: prints reach the log under "app" (also from other threads) and
// still reach the handler installed before; uncaught and QML errors reach it
// under "errore".
#include "core/diagnostics/debug_log_hooks.h"
#include "core/diagnostics/uncaught_errors.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QThread>

#include <memory>
#include <stdexcept>

namespace {

// The tests put the hooks over a capturing message handler, produce prints and errors, and check
// what reaches the log and what is still passed on. The list is a global because a Qt message
// handler is a plain function pointer and cannot carry state, so the fixture clears it before
// every test.
QStringList g_printed;

void capturingHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_printed << message;
}

class DebugLogHooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_printed.clear();
        // The capturing handler goes in before the hooks, so that it is the earlier handler they
        // pass prints on to. TearDown undoes the two in the opposite order.
        m_original = qInstallMessageHandler(capturingHandler);
        installDebugLogHooks(log);
    }
    void TearDown() override
    {
        removeDebugLogHooks();
        qInstallMessageHandler(m_original);
    }
    bool logged(const QString &tail) const
    {
        for (const QString &line : log.lines()) {
            if (line.endsWith(tail)) {
                return true;
            }
        }
        return false;
    }

    DebugLog log;

private:
    QtMessageHandler m_original = nullptr;
};

TEST_F(DebugLogHooksTest, DebugPrintsAreCopiedUnderApp)
{
    qDebug("[CloudSync] → UPSERT \"clients\" id=%d", 7);
    EXPECT_TRUE(logged(QString::fromUtf8("[app] [CloudSync] → UPSERT \"clients\" id=7")));
    EXPECT_EQ(g_printed, QStringList{QString::fromUtf8("[CloudSync] → UPSERT \"clients\" id=7")});

    std::unique_ptr<QThread> worker(QThread::create([] { qDebug("[AppDatabase] dal worker"); }));
    worker->start();
    worker->wait();
    // The worker's line may reach the log after wait() returns, so it is polled for with the event
    // loop running.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return logged(QStringLiteral("[app] [AppDatabase] dal worker")); }, 5000));

    removeDebugLogHooks();
    qDebug("[CloudSync] dopo");
    EXPECT_FALSE(logged(QStringLiteral("dopo")));
    EXPECT_TRUE(g_printed.contains(QStringLiteral("[CloudSync] dopo")));
}

TEST_F(DebugLogHooksTest, UncaughtErrorsAreLoggedThenPassedOn)
{
    // The hooks come out and go back in so that the handler set here is the earlier one they find.
    removeDebugLogHooks();
    QStringList passedOn;
    auto before = UncaughtErrors::setHandler([&](std::exception_ptr error, const QString &) {
        passedOn << UncaughtErrors::describe(error);
        return true;
    });
    installDebugLogHooks(log);

    EXPECT_TRUE(UncaughtErrors::report(std::make_exception_ptr(std::runtime_error("boom")),
                                       QStringLiteral("#0 main")));
    EXPECT_TRUE(logged(QStringLiteral("[errore] std::runtime_error: boom\n    #0 main")));

    UncaughtErrors::runDetached([]() -> QCoro::Task<> {
        throw std::logic_error("dal task");
        // Not reached, but its presence makes the lambda a coroutine; without it the exception
        // would leave the call itself, before runDetached gets a task.
        co_return;
    }());
    EXPECT_TRUE(logged(QStringLiteral("[errore] std::logic_error: dal task\n    ")));
    EXPECT_EQ(passedOn, (QStringList{"std::runtime_error: boom", "std::logic_error: dal task"}));

    removeDebugLogHooks();
    // The test's handler holds the local passedOn by reference, so it must be replaced before the
    // test returns.
    UncaughtErrors::setHandler(before);
}

TEST_F(DebugLogHooksTest, QmlErrorsAreLoggedUnderErrore)
{
    QQmlEngine engine;
    installToolkitErrorHook(engine, log);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nItem { width: missingValue }\n",
                      QUrl(QStringLiteral("file:///prova.qml")));
    // An unknown name in a binding is only a run-time warning, so the item is still created. The
    // binding stands on the source's second line, hence the :2 below.
    std::unique_ptr<QObject> item(component.create());
    ASSERT_TRUE(item);
    bool found = false;
    for (const QString &line : log.lines()) {
        found = found || (line.contains(QStringLiteral("[errore] ")) &&
                          line.contains(QStringLiteral("missingValue")) &&
                          line.contains(QStringLiteral("\n    file:///prova.qml:2")));
    }
    EXPECT_TRUE(found) << log.lines().join('\n').toStdString();
}

} // namespace
