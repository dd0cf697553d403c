/*
 * Awaits a dialog's write in a detached coroutine, reports the outcome, then passes a failure on.
 */
#include "features/office/presentation/widgets/dialog_write.h"

#include "core/diagnostics/uncaught_errors.h"

#include <QPointer>

#include <exception>

namespace {

QCoro::Task<> awaitDialogWrite(QPointer<QObject> model, QCoro::Task<> write,
                               std::function<void(bool succeeded)> done)
{
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (model) {
        done(!failure);
    }
    // Rethrown only after done has run, so the dialog hears of the failure first; with the model
    // gone it is still rethrown.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace

void runDialogWrite(QObject *model, QCoro::Task<> write, std::function<void(bool succeeded)> done)
{
    UncaughtErrors::runDetached(awaitDialogWrite(model, std::move(write), std::move(done)));
}
