// Writing a whole file so that a reader (or the program after a crash) finds
// either the old file or the complete new one under its name, never a part.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// Writes bytes to path on a worker thread through a temporary file that
// replaces the target only once complete and flushed; the folder is created
// when missing. Throws std::runtime_error (and leaves nothing behind) when
// the file cannot be written.
QCoro::Task<void> writeFileAtomically(QString path, QByteArray bytes);
