#include "core/utils/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

QCoro::Task<void> writeFileAtomically(QString path, QByteArray bytes)
{
    // The work returns its error text (empty on success): an exception would
    // not cross the thread boundary of the future as itself.
    const QFuture<QString> written =
        QtConcurrent::run(QThreadPool::globalInstance(), [path, bytes]() -> QString {
            if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
                return QStringLiteral("cannot create the folder of %1").arg(path);
            }
            // An uncommitted save file removes its temporary file when it goes.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
                !file.commit()) {
                return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
            }
            return {};
        });
    const QString error = co_await written;
    if (!error.isEmpty()) {
        throw std::runtime_error(error.toStdString());
    }
}
