// The diagnostic lines of the cloud sync. Each is printed (the diagnostic
// log's print hook copies it into the log under "app"); a failed cloud call
// is one entry of several lines: the tagged first line, continuation lines
// indented by four blanks, operator hints that start with four blanks and an
// arrow, then the stack trace as a second entry under its label.
#pragma once

#include "core/cloud/backend_errors.h"

#include <QString>
#include <QStringList>

#include <exception>

namespace CloudSyncLog {

// One diagnostic line (or entry of several lines).
void print(const QString &text);

// A call the server refused: the first line, "code=", "message=",
// "details=", "hint=" of the refusal, the hints, then the stack trace under
// stackLabel.
void printRefusal(const QString &firstLine, const ServerRefusalError &error, const QStringList &hints,
                  const QString &stackLabel);

// A call that got no answer from the server: the first line,
// "tipo eccezione: ", "dettaglio: ", the hints, then the stack trace under
// stackLabel.
void printUnreached(const QString &firstLine, const std::exception &error, const QStringList &hints,
                    const QString &stackLabel);

} // namespace CloudSyncLog
