// ArticleRepository over the local database, the cloud sync and the file
// queue. Create through std::make_shared: a running operation keeps the
// repository alive.
//
// A photo is stored and queued only after the article row was written: a
// refused insert (a code the company already uses) leaves no file and queues
// no upload, which would otherwise replace the cloud photo of the article
// that owns the code. When the photo cannot be stored, the article is saved
// without the new photo and the error reaches the caller afterwards.
#pragma once

#include "features/office/domain/repositories/article_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;
class SupabaseStorageService;

class ArticleRepositoryImpl : public ArticleRepository,
                              public std::enable_shared_from_this<ArticleRepositoryImpl> {
public:
    ArticleRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudSyncService> cloudSync,
                          std::shared_ptr<SupabaseStorageService> storage);

    QCoro::Task<void> create(CreateRequest request) override;
    QCoro::Task<void> update(UpdateRequest request) override;
    QCoro::Task<void> remove(qint64 id) override;
    QCoro::Task<void> updateCategory(qint64 id, QString category) override;
    Stream<QList<ArticleCatalogItem>> watchAll(QString companyCode) override;

private:
    // Compresses the photo, writes it to a new local file, queues its upload
    // and records the file on the article row. Throws, leaving the row's
    // photo as it was and no file behind, when any step fails.
    QCoro::Task<void> _saveArticlePhotoAndEnqueueUpload(qint64 articleId, QString code, QByteArray bytes,
                                                        QString companyCode);
    void _pushToCloud(qint64 id);
    void _pushWarehouseStockToCloud(const QString &companyCode, const QString &articleCode);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
    std::shared_ptr<SupabaseStorageService> _storage;
};
