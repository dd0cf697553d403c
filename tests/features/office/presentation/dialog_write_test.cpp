// The one write runner of the office's dialogs and forms: busy while the
// write runs, closed after it succeeded, a failure told by the model or
// handed on to the uncaught-error handling, and nothing touched once the
// model has gone.
#include "core/cloud/async_completion.h"
#include "core/diagnostics/uncaught_errors.h"
#include "shared/widgets/dialog_write.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// A write that ends when `release` finishes, failing when `fails`.
QCoro::Task<> heldWrite(std::shared_ptr<AsyncCompletion> release, bool fails)
{
    co_await release->wait();
    if (fails) {
        throw std::runtime_error("scrittura rifiutata");
    }
}

// What the runner told the model and the uncaught-error handling, in order.
struct Trace {
    QStringList steps;
    UncaughtErrors::Handler previous;

    Trace()
    {
        previous = UncaughtErrors::setHandler([this](std::exception_ptr, const QString &) {
            steps.append(QStringLiteral("uncaught"));
            return true;
        });
    }
    ~Trace() { UncaughtErrors::setHandler(previous); }
};

} // namespace

TEST(DialogWriteTest, TheModelHearsTheEndOfItsWriteOnceAndOnlyWhileItLives)
{
    struct Case {
        const char *name;
        bool fails;
        // Given: the answer of tellFailure; none: no tellFailure.
        std::optional<bool> tells;
        bool modelGoes;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"success closes", false, std::nullopt, false, {"busy", "idle", "close"}},
        {"success with a teller closes", false, false, false, {"busy", "idle", "close"}},
        {"failure stays open and is handed on", true, std::nullopt, false, {"busy", "idle", "uncaught"}},
        {"failure not told is handed on", true, false, false, {"busy", "idle", "told", "uncaught"}},
        {"failure the model told goes no further", true, true, false, {"busy", "idle", "told"}},
        {"model gone: success touches nothing", false, true, true, {"busy"}},
        {"model gone: failure is still handed on", true, true, true, {"busy", "uncaught"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Trace trace;
        auto model = std::make_unique<QObject>();
        const auto release = std::make_shared<AsyncCompletion>();
        std::function<bool(std::exception_ptr)> tellFailure;
        if (c.tells) {
            tellFailure = [&trace, answer = *c.tells](std::exception_ptr) {
                trace.steps.append(QStringLiteral("told"));
                return answer;
            };
        }
        runDialogWrite(
            model.get(), heldWrite(release, c.fails),
            [&trace](bool busy) {
                trace.steps.append(busy ? QStringLiteral("busy") : QStringLiteral("idle"));
            },
            [&trace] { trace.steps.append(QStringLiteral("close")); }, tellFailure);
        // Busy at once; nothing else before the write has ended.
        EXPECT_EQ(trace.steps, QStringList{QStringLiteral("busy")});
        if (c.modelGoes) {
            model.reset();
        }
        release->finish();
        EXPECT_EQ(trace.steps, c.expected);
    }
}
