/*
 * Keeps a company's own activity types in the local database and starts a push of each changed row
 * to the cloud. create, update and archive end alike: the local write is awaited, then _push takes
 * the row's id. nameTaken only answers a question; create and update do not call it, so a caller
 * that wants distinct names asks first.
 */
#include "core/company_lists/custom_activity_repository.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/database/app_database.h"
#include "platform/clock.h"

CustomActivityRepository::CustomActivityRepository(std::shared_ptr<AppDatabase> database,
                                                   std::shared_ptr<CloudSyncService> cloudSync)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync))
{
}

QCoro::Task<bool> CustomActivityRepository::nameTaken(QString companyCode, QString name,
                                                      std::optional<qint64> exceptId)
{
    const auto self = shared_from_this();
    const CustomActivityTypesTable t;
    const QList<CustomActivityType> types =
        co_await _database->select(t)
            .where(t.companyCode.equals(companyCode) && t.archived.equals(false))
            .get();
    // Names are compared here and not in the query, so both sides get the same trimming and
    // lower-casing: " Cleaning " matches "cleaning".
    const QString wanted = name.trimmed().toLower();
    for (const CustomActivityType &type : types) {
        // An empty exceptId is unequal to every id, so with none given no type is skipped.
        if (type.id != exceptId && type.name.trimmed().toLower() == wanted) {
            co_return true;
        }
    }
    co_return false;
}

Stream<QList<CustomActivityType>> CustomActivityRepository::watch(QString companyCode)
{
    const CustomActivityTypesTable t;
    auto query = _database->select(t);
    // Creation time decides between types that share a sort order.
    query.where(t.companyCode.equals(companyCode) && t.archived.equals(false))
        .orderBy({t.sortOrder.asc(), t.createdAt.asc()});
    return query.watch();
}

QCoro::Task<void> CustomActivityRepository::create(QString companyCode, QString name,
                                                   std::optional<QString> defaultArticleCode)
{
    const auto self = shared_from_this();
    // Reading the highest sort order and inserting after it in one
    // transaction keeps two quick creations from sharing a position.
    const auto insertLast = [companyCode, defaultArticleCode, name](DatabaseOps &tx) -> QCoro::Task<qint64> {
        const CustomActivityTypesTable t;
        auto highest = tx.select(t);
        // No filter on archived here, unlike in watch: an archived type still holds its position.
        highest.where(t.companyCode.equals(companyCode)).orderBy({t.sortOrder.desc()}).limit(1);
        const QList<CustomActivityType> last = co_await highest.get();
        CustomActivityTypesCompanion::InsertOptions values;
        values.defaultArticleCode = defaultArticleCode;
        // With a highest order of 7 the new type gets 8; a company's first type gets 1.
        values.sortOrder = last.isEmpty() ? 1 : last.first().sortOrder + 1;
        co_return co_await tx.insert(
            CustomActivityTypesCompanion::insert(companyCode, name.trimmed(), values));
    };
    // insertLast stays a named local because its coroutine reads the captured values after its
    // first await.
    QCoro::Task<qint64> inserted = _database->transaction(insertLast);
    // Throws when the transaction failed, so only a stored row is pushed.
    const qint64 id = co_await std::move(inserted);
    _push(id);
}

QCoro::Task<void> CustomActivityRepository::update(qint64 id, QString name,
                                                   std::optional<QString> defaultArticleCode)
{
    const auto self = shared_from_this();
    CustomActivityTypesCompanion values;
    values.name = name.trimmed();
    values.defaultArticleCode = defaultArticleCode;
    values.updatedAt = Clock::instance().now();
    const CustomActivityTypesTable t;
    // The update returns the number of rows it matched; zero means an unknown id.
    if (co_await _database->update(values, t.id.equals(id)) > 0) {
        _push(id);
    }
}

QCoro::Task<void> CustomActivityRepository::archive(qint64 id)
{
    const auto self = shared_from_this();
    CustomActivityTypesCompanion values;
    // Name and sort order stay as they are, so create goes on counting this position.
    values.archived = true;
    values.updatedAt = Clock::instance().now();
    const CustomActivityTypesTable t;
    if (co_await _database->update(values, t.id.equals(id)) > 0) {
        _push(id);
    }
}

void CustomActivityRepository::_push(qint64 id)
{
    // Captured in place of this, so a push still running does not depend on the repository's
    // lifetime.
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    office_sync::startPush<CustomActivityTypesTable>(_database, id, [cloud](CustomActivityType row) {
        return cloud->pushCustomActivityType(std::move(row));
    });
}
