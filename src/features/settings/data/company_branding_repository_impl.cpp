/*
 * Stores a company's letterhead texts and logo as one row per company and sends both to the cloud
 * by separate ways. A save first checks that the company may write, then stores and queues the
 * logo if one was given, then inserts or updates the row, and last starts a push that reads the
 * row back by its id. The logo travels as a file through the upload queue, while the row carries
 * only its local path.
 */
#include "features/settings/data/company_branding_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/local_file_paths.h"
#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/database/app_database.h"
#include "core/database/sync_id.h"
#include "core/database/tenant_write_guard.h"
#include "features/settings/data/stored_image_upload.h"
#include "platform/clock.h"

namespace {

// One extension whatever image was picked, so both logo paths depend on the company code alone and
// a new logo lands on the old one's place.
const QString kLogoExtension = QStringLiteral("jpg");

} // namespace

CompanyBrandingRepositoryImpl::CompanyBrandingRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                             std::shared_ptr<CloudSyncService> cloudSync,
                                                             std::shared_ptr<SupabaseStorageService> storage)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync)), _storage(std::move(storage))
{
}

Stream<std::optional<CompanyBrandingSetting>> CompanyBrandingRepositoryImpl::watch(QString companyCode)
{
    return watchCompanyRowOf<CompanyBrandingSettingsTable>(_database, companyCode);
}

QCoro::Task<void> CompanyBrandingRepositoryImpl::save(QString companyCode, BrandingTexts texts,
                                                      std::optional<QByteArray> logo)
{
    // The members are used after several waits, so the frame must own the repository until the
    // save ends.
    const auto self = shared_from_this();
    // The logo file and its upload are not company rows and would pass the
    // write guard: a save the company may not make must not replace the
    // logo here and, through the queue, in the cloud.
    if (TenantWriteGuard::readOnly()) {
        throw ReadOnlyTenantException();
    }
    // Stays empty when no logo was given, which below means "keep the stored one", not "remove
    // it".
    std::optional<QString> logoPath;
    if (logo) {
        // Done before the row is touched: if storing the image fails, the error leaves here and
        // the row still has its earlier texts and path.
        logoPath = co_await _saveLogoAndEnqueueUpload(std::move(*logo), companyCode);
    }
    const CompanyBrandingSettingsTable t;
    const std::optional<CompanyBrandingSetting> stored =
        co_await _database->select(t).where(t.companyCode.equals(companyCode)).getSingleOrNull();
    qint64 id = 0;
    if (!stored) {
        // A first save asks for the id by the name "branding" and the company code, as the row is
        // the company's only one.
        id = SyncId::forCompanySingleton(QStringLiteral("branding"), companyCode);
        const CompanyBrandingSettingsCompanion row = CompanyBrandingSettingsCompanion::insert({
            .id = id,
            .companyCode = companyCode,
            .displayName = texts.displayName,
            .address = texts.address,
            .vatNumber = texts.vatNumber,
            .phone = texts.phone,
            .email = texts.email,
            .website = texts.website,
            .footerNote = texts.footerNote,
            .logoPlaceholder = logoPath,
        });
        co_await _database->insert(row);
    } else {
        // An existing row keeps the id it has, even if it came from elsewhere.
        id = stored->id;
        CompanyBrandingSettingsCompanion change;
        change.displayName = texts.displayName;
        change.address = texts.address;
        change.vatNumber = texts.vatNumber;
        change.phone = texts.phone;
        change.email = texts.email;
        change.website = texts.website;
        change.footerNote = texts.footerNote;
        // The column is set only for a new logo. Assigning the empty value would write it over the
        // stored path, so a save of texts alone must leave the field out.
        if (logoPath) {
            change.logoPlaceholder = logoPath;
        }
        change.updatedAt = Clock::instance().now();
        // Selected by id, and only the fields set in the change are written.
        co_await _database->update(change, t.id.equals(id));
    }
    // The save is finished once the local row is written; a slow or unreachable cloud does not
    // hold it up. Only the id is handed on, so the push sends what is stored when it reads.
    CloudSyncService::pushWithoutWaiting(_pushToCloud(id));
}

QCoro::Task<QString> CompanyBrandingRepositoryImpl::_saveLogoAndEnqueueUpload(QByteArray bytes,
                                                                              QString companyCode)
{
    const auto self = shared_from_this();
    const QString localPath = companyLogoLocalPath(_storage->documentsDir(), companyCode, kLogoExtension);
    QCoro::Task<void> storing =
        storeImageAndQueueUpload(_storage, std::move(bytes), localPath, bucket::companyLogos, companyCode,
                                 companyLogoRemotePath(companyCode, kLogoExtension));
    // The path is returned only after this has finished, so a caller never records a logo whose
    // storing failed.
    co_await std::move(storing);
    co_return localPath;
}

QCoro::Task<bool> CompanyBrandingRepositoryImpl::_pushToCloud(qint64 id)
{
    const auto self = shared_from_this();
    const CompanyBrandingSettingsTable t;
    // getSingle expects the row to exist, which holds because save wrote it just before starting
    // the push.
    const CompanyBrandingSetting row = co_await _database->select(t).where(t.id.equals(id)).getSingle();
    co_return co_await _cloudSync->pushCompanyBrandingSetting(row);
}
