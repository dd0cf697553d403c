// The database object: its file, opening steps and worker.
#include "core/database/app_database.h"
#include "core/utils/document_files.h"

#include "core/database/tables/registry.h"

#include <QDebug>
#include <QDir>

AppDatabase::AppDatabase() : AppDatabase(defaultPath()) {}

AppDatabase::AppDatabase(const QString &path) : AppDatabase(path, defaultOpeningSteps()) {}

// acquire() makes this object an opener of the worker; close() gives that hold back through
// releaseWorker().
AppDatabase::AppDatabase(const QString &path, OpeningSteps steps)
    : DatabaseOps(DatabaseWorker::acquire(path, std::move(steps)))
{
}

// Takes the worker pointer without acquire(), so this handle is no opener. The true marks its
// writes as a sync's.
AppDatabase::AppDatabase(const AppDatabase &database, SyncHandle) : DatabaseOps(database.worker(), true) {}

AppDatabase::~AppDatabase()
{
    close();
}

std::shared_ptr<AppDatabase> AppDatabase::syncWriter() const
{
    // std::make_shared cannot reach the private constructor, hence the plain new.
    return std::shared_ptr<AppDatabase>(new AppDatabase(*this, SyncHandle{}));
}

QString AppDatabase::defaultPath()
{
    return QDir(applicationDocumentsDir()).filePath(QStringLiteral("vantoro.sqlite"));
}

OpeningSteps AppDatabase::defaultOpeningSteps()
{
    return OpeningSteps{
        .schemaVersion = schemaVersion,
        .create = &AppDatabase::_createDatabase,
        .upgrade = &AppDatabase::_upgradeDatabase,
        .opened = &AppDatabase::_onOpened,
    };
}

void AppDatabase::close()
{
    // A sync handle only forgets the worker, because releasing it would give up a hold the handle
    // never acquired. A second call, such as the destructor's after an explicit close(), finds no
    // worker and does nothing.
    if (syncWrites()) {
        dropWorker();
    } else {
        releaseWorker();
    }
}

QThread *AppDatabase::workerThread() const
{
    return worker() ? worker()->thread() : nullptr;
}

QThread *AppDatabase::readerThread() const
{
    return worker() ? worker()->readerThread() : nullptr;
}

void AppDatabase::_createDatabase(SqliteConnection &db)
{
    for (const TableInfo *table : registeredTables()) {
        db.execute(table->createTableSql());
    }
    _seedNewDatabase(db);
}

void AppDatabase::_onOpened(int before, int now)
{
    // A new file has before == 0, so its creation is not reported as a migration; an opening that
    // went from 37 to 38 is.
    if (before != 0 && before != now) {
        qDebug().noquote() << QStringLiteral("[AppDatabase] Database aperto dopo una migrazione: schema %1 \u2192 %2.")
                                  .arg(before)
                                  .arg(now);
    }
}
