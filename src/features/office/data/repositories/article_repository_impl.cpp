/*
 * Keeps the article catalogue in the local database together with each article's photo and its
 * warehouse stock row, and passes changes on to the cloud. Create and update follow the same path:
 * write the article, save the photo if there is one, start the article's push, then write the
 * stock row and start its push. A photo failure does not stop that path; it is held back and
 * thrown at the end as ArticlePhotoNotSavedException. Article and stock row are tied by company
 * code and article code, not by id. The coroutines call shared_from_this, so the object must be
 * owned by a shared_ptr.
 */
#include "features/office/data/repositories/article_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/cloud/error_description.h"
#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"
#include "core/utils/article_photo_files.h"
#include "core/utils/image_compression.h"
#include "features/office/data/repositories/warehouse_stock_writes.h"
#include "platform/clock.h"

#include <QFile>

ArticleRepositoryImpl::ArticleRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                             std::shared_ptr<CloudSyncService> cloudSync,
                                             std::shared_ptr<SupabaseStorageService> storage)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync)), _storage(std::move(storage))
{
}

QCoro::Task<void> ArticleRepositoryImpl::create(CreateRequest request)
{
    const auto self = shared_from_this();
    ArticleCatalogItemsCompanion::InsertOptions values;
    values.companyCode = request.companyCode;
    values.category = request.category;
    // A missing registration number is stored as "N/A" and a missing active ingredient as empty
    // text.
    values.registrationNumber = request.registrationNumber.value_or(QStringLiteral("N/A"));
    values.activeIngredient = request.activeIngredient.value_or(QString());
    values.standardDose = request.standardDose;
    values.unit = request.unit;
    values.criticalStockThreshold = request.criticalStockThreshold;
    values.targetActivityType = request.targetActivityType;
    const qint64 id =
        co_await _database->insert(ArticleCatalogItemsCompanion::insert(request.code, request.name, values));

    // Kept for later so that a photo that cannot be saved does not cost the article its push or
    // its stock row.
    std::exception_ptr photoError;
    if (request.photoBytes) {
        try {
            co_await _saveArticlePhotoAndEnqueueUpload(id, request.code, *request.photoBytes,
                                                       request.companyCode);
        } catch (...) {
            photoError = std::current_exception();
        }
    }
    // Started after the photo step, so that the row already holds the photo's path when that step
    // succeeded.
    _pushToCloud(id);

    // A stock row the company already has for this code keeps its quantity
    // and names.
    WarehouseStockItemsCompanion::InsertOptions stock;
    stock.companyCode = request.companyCode;
    co_await _database->insertOrIgnore(
        WarehouseStockItemsCompanion::insert(request.code, request.name, request.unit, stock));
    // Looked up by code, because the insert above may have been ignored and gives no id here. The
    // push is started in that case too.
    _pushWarehouseStockToCloud(request.companyCode, request.code);

    if (photoError) {
        // By now the article and its stock row are stored, so this exception means that only the
        // photo is missing, not that the creation was undone.
        throw ArticlePhotoNotSavedException(errorText(photoError).toStdString());
    }
}

QCoro::Task<void> ArticleRepositoryImpl::update(UpdateRequest request)
{
    const auto self = shared_from_this();
    const ArticleCatalogItemsTable articles;
    // The stored row supplies the company and article code, which this method does not change; the
    // photo's name and the stock lookup below depend on them.
    const ArticleCatalogItem article =
        co_await _database->select(articles).where(articles.id.equals(request.id)).getSingle();

    ArticleCatalogItemsCompanion values;
    values.name = request.name;
    values.category = request.category;
    values.registrationNumber = request.registrationNumber;
    values.activeIngredient = request.activeIngredient;
    values.standardDose = request.standardDose;
    values.unit = request.unit;
    values.criticalStockThreshold = request.criticalStockThreshold;
    values.targetActivityType = request.targetActivityType;
    co_await _database->update(values, articles.id.equals(request.id));

    std::exception_ptr photoError;
    if (request.photoBytes) {
        try {
            co_await _saveArticlePhotoAndEnqueueUpload(request.id, article.code, *request.photoBytes,
                                                       article.companyCode);
        } catch (...) {
            photoError = std::current_exception();
        }
    }
    _pushToCloud(request.id);

    const WarehouseStockItemsTable stockItems;
    WarehouseStockItemsCompanion stock;
    // Only name and unit follow the article; the quantity is not set here. If the company has no
    // stock row for the code, the update matches nothing and none is created.
    stock.articleName = request.name;
    stock.unit = request.unit;
    co_await _database->update(stock, stockItems.companyCode.equals(article.companyCode) &&
                                          stockItems.articleCode.equals(article.code));
    _pushWarehouseStockToCloud(article.companyCode, article.code);

    if (photoError) {
        throw ArticlePhotoNotSavedException(errorText(photoError).toStdString());
    }
}

QCoro::Task<void> ArticleRepositoryImpl::remove(qint64 id)
{
    const auto self = shared_from_this();
    // The deleted row is returned, and its company and code are needed below to find the stock
    // row. No row for the id means that there is nothing more to do.
    const std::optional<ArticleCatalogItem> article =
        co_await office_sync::deleteRowEverywhere<ArticleCatalogItemsTable>(_database, _cloudSync, id);
    if (!article) {
        co_return;
    }
    // The stock row goes with the article; its movements stay as history.
    const std::optional<WarehouseStockItem> stock =
        co_await warehouse_stock::stockRowOf(*_database, article->companyCode, article->code);
    if (stock) {
        co_await office_sync::deleteRowEverywhere<WarehouseStockItemsTable>(_database, _cloudSync, stock->id);
    }
}

// Sets the category alone, then starts a push of the article.
QCoro::Task<void> ArticleRepositoryImpl::updateCategory(qint64 id, QString category)
{
    const auto self = shared_from_this();
    ArticleCatalogItemsCompanion values;
    values.category = category;
    const ArticleCatalogItemsTable t;
    co_await _database->update(values, t.id.equals(id));
    _pushToCloud(id);
}

Stream<QList<ArticleCatalogItem>> ArticleRepositoryImpl::watchAll(QString companyCode)
{
    const ArticleCatalogItemsTable t;
    auto query = _database->select(t);
    query.where(t.companyCode.equals(companyCode)).orderBy({t.name.asc()});
    return query.watch();
}

// Compresses the photo, writes it to a new local file, queues its upload and only then stores the
// path in the article. In that order the row never points to a file that is incomplete or not yet
// queued. Failures are thrown to create or update, which hold them until their other work is done.
QCoro::Task<void> ArticleRepositoryImpl::_saveArticlePhotoAndEnqueueUpload(qint64 articleId, QString code,
                                                                           QByteArray bytes,
                                                                           QString companyCode)
{
    const auto self = shared_from_this();
    const QByteArray jpeg = co_await compressPhotoBytes(bytes);
    const QString localPath =
        articlePhotoLocalFile(_storage->documentsDir(), code, Clock::instance().nowMs());
    // Outside the try below: a failed write leaves no file behind, so there is nothing to remove.
    co_await writeFileAtomically(localPath, jpeg);
    // A named request: GCC 12 destroys a braced temporary of a co_await
    // expression twice.
    const FileTransferRequest upload{bucket::articlePhotos, companyCode,
                                     mimeTypeForExtension(QStringLiteral("jpg")), localPath,
                                     articlePhotoRemotePath(companyCode, code, QStringLiteral("jpg"))};
    try {
        co_await _storage->enqueueUpload(upload);
        ArticleCatalogItemsCompanion photo;
        photo.photoPlaceholder = localPath;
        const ArticleCatalogItemsTable t;
        // If queuing threw, this line is not reached and the article keeps the photo value it had.
        co_await _database->update(photo, t.id.equals(articleId));
    } catch (...) {
        // Removes the new file so that no unreferenced photo stays on disk, then passes the same
        // exception on.
        QFile::remove(localPath);
        throw;
    }
}

void ArticleRepositoryImpl::_pushToCloud(qint64 id)
{
    // The callback holds its own reference to the service, so it does not need this repository to
    // stay alive.
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    office_sync::startPush<ArticleCatalogItemsTable>(
        _database, id, [cloud](ArticleCatalogItem row) { return cloud->pushArticle(std::move(row)); });
}

// Goes by company and code because neither create nor update has the stock row's id at hand.
void ArticleRepositoryImpl::_pushWarehouseStockToCloud(const QString &companyCode, const QString &articleCode)
{
    warehouse_stock::startStockPush(_database, _cloudSync, companyCode, articleCode);
}
