// The company's own activities beside the ten standard ones: a name and,
// optionally, the code of the article the activity consumes. Technicians tick
// them on the intervention screen; the office adds, renames and archives
// them in its settings. A type is never deleted: removing it archives it,
// and archived types are left out of every list and name check (their names
// may be used again).
//
// Create through std::make_shared: a running operation keeps the repository
// alive. Each write completes with its local write; the push goes on without
// the caller.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class AppDatabase;
class CloudSyncService;

class CustomActivityRepository : public std::enable_shared_from_this<CustomActivityRepository> {
public:
    CustomActivityRepository(std::shared_ptr<AppDatabase> database,
                             std::shared_ptr<CloudSyncService> cloudSync);

    // Whether another type of the company that is not archived (not the one
    // with exceptId) has the name, comparing trimmed, lower-cased names.
    QCoro::Task<bool> nameTaken(QString companyCode, QString name, std::optional<qint64> exceptId);
    // The company's types that are not archived, by sort order, then creation.
    Stream<QList<CustomActivityType>> watch(QString companyCode);

    // A new type with the trimmed name, sorted after every type the company
    // ever had (archived ones included). The article code is kept as given.
    QCoro::Task<void> create(QString companyCode, QString name, std::optional<QString> defaultArticleCode);
    // Writes the trimmed name and the article (none clears it) and the time of
    // the change; an unknown id changes and pushes nothing.
    QCoro::Task<void> update(qint64 id, QString name, std::optional<QString> defaultArticleCode);
    // Archives the type (again, when it already is) with the time of the
    // change; an unknown id changes and pushes nothing.
    QCoro::Task<void> archive(qint64 id);

private:
    void _push(qint64 id);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
};
