/*
 * Runs a dialog's write as a detached coroutine. Whatever awaitDialogWrite rethrows reaches
 * UncaughtErrors through runDetached, since no caller waits for the result.
 */
#include "shared/widgets/dialog_write.h"

#include "core/diagnostics/uncaught_errors.h"

#include <QPointer>

namespace {

QCoro::Task<> awaitDialogWrite(QPointer<QObject> model, QCoro::Task<> write,
                               std::function<void(bool busy)> setBusy, std::function<void()> close,
                               std::function<bool(std::exception_ptr failure)> tellFailure)
{
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    // Null once the model was destroyed during the write: the callbacks are then skipped, but a
    // failure is still rethrown below.
    if (model) {
        setBusy(false);
        if (!failure) {
            if (close) {
                close();
            }
        } else if (tellFailure && tellFailure(failure)) {
            failure = nullptr;
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace

void runDialogWrite(QObject *model, QCoro::Task<> write, std::function<void(bool busy)> setBusy,
                    std::function<void()> close, std::function<bool(std::exception_ptr failure)> tellFailure)
{
    // Called before the coroutine is made, because setBusy is moved into it on the next statement
    // and is empty or unspecified here afterwards.
    setBusy(true);
    UncaughtErrors::runDetached(awaitDialogWrite(model, std::move(write), std::move(setBusy),
                                                 std::move(close), std::move(tellFailure)));
}
