// Reading a client import file on a worker thread, so the page stays
// responsive while a large workbook is decoded.
#include "features/office/data/import/client_import_file.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

// One worker for every import: files are read one at a time.
QThreadPool &importPool()
{
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        return threads;
    }();
    return *pool;
}

// What the worker hands back: the table, or the exception it met (futures
// would wrap it into QUnhandledException).
struct ReadOutcome {
    ClientImportTable table;
    std::exception_ptr error;
};

ReadOutcome readCatching(const QByteArray &bytes, const QString &fileName)
{
    try {
        return {readImportFile(bytes, fileName), nullptr};
    } catch (...) {
        return {{}, std::current_exception()};
    }
}

} // namespace

QCoro::Task<ClientImportTable> parseImportFile(QByteArray bytes, QString fileName)
{
    QFuture<ReadOutcome> reading = QtConcurrent::run(&importPool(), &readCatching, bytes, fileName);
    ReadOutcome outcome = co_await reading;
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    co_return std::move(outcome.table);
}
