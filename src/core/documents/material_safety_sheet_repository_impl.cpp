/*
 * Keeps a company's safety sheets in the local table and hands file handling to the shared
 * document steps, supplying only the table, bucket, folders and remote path that belong to sheets.
 * An upload runs in a fixed order: file stored, row inserted, transfer queued, row pushed to the
 * cloud. Readers get their lists from the local table alone, so a new sheet is listed without
 * waiting for the cloud.
 */
#include "core/documents/material_safety_sheet_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"
#include "core/documents/document_file_steps.h"
#include "core/utils/document_file_support.h"

MaterialSafetySheetRepositoryImpl::MaterialSafetySheetRepositoryImpl(
    std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudSyncService> cloudSync,
    std::shared_ptr<SupabaseStorageService> storage)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync)), _storage(std::move(storage))
{
}

QCoro::Task<qint64> MaterialSafetySheetRepositoryImpl::upload(QByteArray bytes, QString companyCode,
                                                              QString fileName, QString fileType,
                                                              QString title)
{
    // The members are used again after each wait, so this reference must live as long as the
    // coroutine. Without a shared_ptr owner shared_from_this throws.
    const auto self = shared_from_this();
    std::function<QString(QString)> remotePathOf = [companyCode](const QString &name) {
        return materialSafetySheetRemotePath(companyCode, name);
    };
    QCoro::Task<document_steps::StoredUpload> storing = document_steps::storePickedFile(
        _storage, bytes, fileName, fileType, QString::fromLatin1(kMaterialSafetySheetsCacheFolder),
        QString::fromLatin1(kMaterialSafetySheetsScratchFolder), remotePathOf);
    const document_steps::StoredUpload stored = co_await std::move(storing);
    const CompanyMaterialSafetySheetsCompanion row = CompanyMaterialSafetySheetsCompanion::insert(
        companyCode, title, fileName, stored.remotePath, stored.fileType);
    // The row needs the remote path and file type that storing produced; if storing throws, no row
    // is written.
    const qint64 id = co_await _database->insert(row);
    co_await document_steps::queueUpload(_storage, bucket::materialSafetySheets, companyCode, stored);
    // The caller gets the id without learning how the push ends.
    CloudSyncService::pushWithoutWaiting(_pushToCloud(id));
    co_return id;
}

QCoro::Task<void> MaterialSafetySheetRepositoryImpl::remove(qint64 id)
{
    const auto self = shared_from_this();
    co_await document_steps::removeDocumentRow<CompanyMaterialSafetySheetsTable>(_database, _cloudSync,
                                                                                 _storage, id);
}

Stream<QList<CompanyMaterialSafetySheet>> MaterialSafetySheetRepositoryImpl::watchAll(QString companyCode)
{
    const CompanyMaterialSafetySheetsTable t;
    auto query = _database->select(t);
    // The id decides between sheets with the same upload time, which keeps the order stable.
    query.where(t.companyCode.equals(companyCode)).orderBy({t.uploadedAt.desc(), t.id.desc()});
    return query.watch();
}

QCoro::Task<bool> MaterialSafetySheetRepositoryImpl::_pushToCloud(qint64 id)
{
    // The lambda holds its own reference to the cloud service, not to this repository.
    return office_sync::pushStoredRow<CompanyMaterialSafetySheetsTable>(
        _database, id, [cloud = _cloudSync](CompanyMaterialSafetySheet row) {
            return cloud->pushMaterialSafetySheet(std::move(row));
        });
}
