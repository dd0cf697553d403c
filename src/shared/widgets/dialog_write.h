// The writes of dialogs, forms and settings cards, started without waiting:
// `setBusy(true)` at once; once the write has ended, and only while the
// model still lives, `setBusy(false)`, then `close()` (when given) after a
// write that succeeded. A failure goes on to the uncaught-error handling,
// which shows the read-only text for a company being deleted, and the dialog
// stays open; unless `tellFailure` (when given) answers that it has told the
// user itself, closing the dialog or not.
#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

void runDialogWrite(QObject *model, QCoro::Task<> write, std::function<void(bool busy)> setBusy,
                    std::function<void()> close = {},
                    std::function<bool(std::exception_ptr failure)> tellFailure = {});
