/*
 * Keeps a company's article categories in the local database and passes each change on to the
 * cloud. Local writes are awaited and come first; the cloud pushes and deletes are then started
 * without waiting for them. Watching the list also starts a background task that fills in default
 * names for a company without categories. Articles refer to their category by its name and not by
 * id, so removing a category also removes the company's articles that carry that name. The
 * coroutines call shared_from_this, so the object must be owned by a shared_ptr.
 */
#include "features/office/data/repositories/article_category_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/database/app_database.h"
#include "core/diagnostics/uncaught_errors.h"

#include <QtDebug>

ArticleCategoryRepositoryImpl::ArticleCategoryRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                             std::shared_ptr<CloudSyncService> cloudSync)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync))
{
}

Stream<QList<ArticleCategoryRow>> ArticleCategoryRepositoryImpl::watchAll(QString companyCode,
                                                                          QStringList defaultNames)
{
    // Started but not awaited, so the stream is returned at once and may show an empty list before
    // the defaults are written.
    UncaughtErrors::runDetached(_seedDefaults(companyCode, std::move(defaultNames)));
    const ArticleCategoriesTable t;
    auto query = _database->select(t);
    query.where(t.companyCode.equals(companyCode)).orderBy({t.id.asc()});
    return query.watch();
}

// A blank name, or one the company already has, ends quietly without a row, a push or an error.
// The name is trimmed before both the lookup and the insert, so " Seeds " and "Seeds" are the same
// category.
QCoro::Task<void> ArticleCategoryRepositoryImpl::create(QString companyCode, QString name)
{
    // Holds the object across the co_await points below, where the caller may already have let go
    // of it.
    const auto self = shared_from_this();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        co_return;
    }
    const ArticleCategoriesTable t;
    const std::optional<ArticleCategoryRow> existing =
        co_await _database->select(t)
            .where(t.companyCode.equals(companyCode) && t.name.equals(trimmed))
            .getSingleOrNull();
    if (existing) {
        co_return;
    }
    ArticleCategoriesCompanion::InsertOptions options;
    options.companyCode = companyCode;
    const qint64 id = co_await _database->insert(ArticleCategoriesCompanion::insert(trimmed, options));
    _pushToCloud(id);
}

QCoro::Task<void> ArticleCategoryRepositoryImpl::remove(qint64 id)
{
    const auto self = shared_from_this();
    const ArticleCategoriesTable categories;
    const std::optional<ArticleCategoryRow> category =
        co_await _database->select(categories).where(categories.id.equals(id)).getSingleOrNull();
    if (!category) {
        co_return;
    }
    const ArticleCatalogItemsTable articles;
    // One condition for both the read and the delete. It includes the company, so articles of
    // another company with an equally named category stay.
    const SqlExpr carried =
        articles.companyCode.equals(category->companyCode) && articles.category.equals(category->name);
    // Read before the delete, because the cloud deletes below need the id of each article and the
    // rows are gone afterwards.
    const QList<ArticleCatalogItem> gone = co_await _database->select(articles).where(carried).get();
    co_await _database->deleteWhere(articles, carried);
    for (const ArticleCatalogItem &article : gone) {
        office_sync::startCloudDelete(_cloudSync, _database, article.companyCode, article.id,
                                      ArticleCatalogItemsTable::entityName());
    }
    // The category goes last: if an earlier step throws, it is still there and the removal can be
    // run again.
    co_await _database->deleteWhere(categories, categories.id.equals(id));
    office_sync::startCloudDelete(_cloudSync, _database, category->companyCode, id,
                                  ArticleCategoriesTable::entityName());
}

QCoro::Task<void> ArticleCategoryRepositoryImpl::_seedDefaults(QString companyCode, QStringList names)
{
    const auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        co_await _writeDefaults(companyCode, names);
    } catch (...) {
        // Caught here because watchAll runs this detached and no caller awaits the outcome.
        failure = std::current_exception();
    }
    if (failure) {
        // The list stays as it is; the next build of the list tries again.
        qDebug().noquote() << QStringLiteral("[ArticleCategoryRepository] Categorie predefinite non create per "
                                             "%1: %2")
                                  .arg(companyCode, UncaughtErrors::describe(failure));
    }
}

QCoro::Task<void> ArticleCategoryRepositoryImpl::_writeDefaults(QString companyCode, QStringList names)
{
    const ArticleCategoriesTable t;
    const QList<ArticleCategoryRow> before =
        co_await _database->select(t).where(t.companyCode.equals(companyCode)).get();
    // One existing category is enough to skip the defaults, so missing ones are not topped up. A
    // company whose categories were all removed gets them again at the next watchAll.
    if (!before.isEmpty() || names.isEmpty()) {
        co_return;
    }
    // Captures by reference; the names live in this coroutine's frame, which lasts until the
    // awaited batch has finished.
    const std::function<void(Batch &)> build = [&companyCode, &names](Batch &batch) {
        ArticleCategoriesCompanion::InsertOptions options;
        options.companyCode = companyCode;
        for (const QString &name : names) {
            batch.insert(ArticleCategoriesCompanion::insert(name, options), InsertMode::InsertOrIgnore);
        }
    };
    co_await _database->batch(build);
    // Read back from the table because the push needs complete rows with their ids, which the
    // batch does not hand back here.
    auto query = _database->select(t);
    query.where(t.companyCode.equals(companyCode)).orderBy({t.id.asc()});
    const QList<ArticleCategoryRow> seeded = co_await query.get();
    for (const ArticleCategoryRow &row : seeded) {
        CloudSyncService::pushWithoutWaiting(_cloudSync->pushArticleCategory(row));
    }
}

void ArticleCategoryRepositoryImpl::_pushToCloud(qint64 id)
{
    // The callback captures the service and not this object, so it does not depend on the
    // repository still being alive.
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    office_sync::startPush<ArticleCategoriesTable>(
        _database, id, [cloud](ArticleCategoryRow row) { return cloud->pushArticleCategory(std::move(row)); });
}
