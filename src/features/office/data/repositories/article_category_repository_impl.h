// ArticleCategoryRepository over the local database and the cloud sync.
// Create through std::make_shared: a running operation keeps the repository
// alive.
//
// Two seedings may overlap (two quick rebuilds of the list): each insert
// ignores a (company, name) pair that exists meanwhile, so one row per name
// stays; each seeding then pushes the rows it reads, which the cloud's upsert
// by id makes harmless.
#pragma once

#include "features/office/domain/repositories/article_category_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;

class ArticleCategoryRepositoryImpl : public ArticleCategoryRepository,
                                      public std::enable_shared_from_this<ArticleCategoryRepositoryImpl> {
public:
    ArticleCategoryRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudSyncService> cloudSync);

    Stream<QList<ArticleCategoryRow>> watchAll(QString companyCode, QStringList defaultNames) override;
    QCoro::Task<void> create(QString companyCode, QString name) override;
    QCoro::Task<void> remove(qint64 id) override;

private:
    // Writes the default names when the company has no category, then pushes
    // the company's rows. Never fails: a failure is printed.
    QCoro::Task<void> _seedDefaults(QString companyCode, QStringList names);
    QCoro::Task<void> _writeDefaults(QString companyCode, QStringList names);
    void _pushToCloud(qint64 id);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
};
