// The writes of the calendar's dialogs: started without waiting, then
// `done(succeeded)` runs while the dialog's model still lives (the model
// clears its busy flag and closes on success). A failure goes on to the
// uncaught-error handling, which shows the read-only text for a company
// being deleted; the dialog stays open.
#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>

void runDialogWrite(QObject *model, QCoro::Task<> write, std::function<void(bool succeeded)> done);
