// The writes of the settings cards and their dialogs, started without
// waiting: `setBusy(true)` at once; once the write has ended, and only while
// the owner still lives, `setBusy(false)`, then `succeeded()` after a write
// that succeeded. A failed write keeps what the user entered. It goes on to
// the uncaught-error handling, which shows the read-only text for a company
// being deleted; any other failure also shows commonErrorWithDetail with the
// error's text.
#pragma once

#include "l10n/localizer.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>

// The localizer must outlive the owner.
void runCardWrite(QObject *owner, Localizer &localizer, QCoro::Task<> write,
                  std::function<void(bool busy)> setBusy, std::function<void()> succeeded = {});
