// The pulls of the company's tickets, campaigns, catalogue, documents and
// settings (see cloud_sync_service_pull.cpp).
#include "core/cloud/cloud_table_pulls.h"

#include "core/utils/document_files.h"

#include <QFile>

namespace {

int pathPointCount(const std::optional<QString> &path)
{
    if (!path || path->isEmpty()) {
        return 0;
    }
    try {
        return static_cast<int>(decodeGeoPath(*path).size());
    } catch (const std::exception &) {
        return 0;
    }
}

// A campaign whose local status is tracking may be the one this device is
// recording: its status, path and length stay as they are here until the
// recording device has pushed them, unless the cloud is ahead of this device
// (the campaign was completed, or the cloud's path is longer than the local
// one, as on every device that only follows the recording).
void keepLocalRecording(AdulticideCampaignsCompanion &campaign, const AdulticideCampaign &local)
{
    if (local.trackingStatus != CampaignTrackingStatus::tracking) {
        return;
    }
    const bool completedElsewhere = campaign.trackingStatus.isPresent() &&
                                    campaign.trackingStatus.value() == CampaignTrackingStatus::completed;
    const bool cloudPathLonger =
        campaign.technicianPathJson.isPresent() &&
        pathPointCount(campaign.technicianPathJson.value()) > pathPointCount(local.technicianPathJson);
    if (completedElsewhere || cloudPathLonger) {
        return;
    }
    campaign.trackingStatus = {};
    campaign.technicianPathJson = {};
    campaign.lengthMeters = {};
}

} // namespace

QCoro::Task<void> CloudSyncService::TablePulls::_pullTickets()
{
    co_await _pullCompanyTable(_database->tickets(), plain<TicketsCompanion, Ticket>(&ticketFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullTicketMessages()
{
    co_await _pullCompanyTable(_database->ticketMessages(),
                               plain<TicketMessagesCompanion, TicketMessage>(&ticketMessageFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullAdulticideCampaigns()
{
    const auto pulled = co_await _pullCompanyTable(
        _database->adulticideCampaigns(), [](const CloudRow &row, const AdulticideCampaign *local) {
            // The path's points carry the completion time, else the creation time,
            // when only the polyline form is usable.
            const QDateTime pointsTime =
                row.optionalTimestamp("completed_at").value_or(row.timestamp("created_at"));
            AdulticideCampaignsCompanion campaign =
                adulticideCampaignFromCloud(row, technicianPathFromWire(row.id(), row.json(), pointsTime));
            if (local) {
                keepLocalRecording(campaign, *local);
            }
            return std::optional(std::move(campaign));
        });
    co_await _downloadMissingFiles(pulled, &enqueueCampaignKmlDownload, [](const AdulticideCampaign &local) {
        return !isEmpty(local.kmlTrackBase);
    });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullLarvicideCampaigns()
{
    co_await _pullCompanyTable(
        _database->larvicideCampaigns(),
        plain<LarvicideCampaignsCompanion, LarvicideCampaign>(&larvicideCampaignFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullLarvicidePoints()
{
    co_await _pullCompanyTable(_database->larvicidePoints(),
                               plain<LarvicidePointsCompanion, LarvicidePoint>(&larvicidePointFromCloud));
}

// Categories are names, unique per company, and every device seeds the
// default names under ids of its own before its first pull. A pulled row
// whose name the company already has here under another id takes that
// row's place: the local row goes, with its queued pushes, which the cloud
// would refuse for ever. Articles name their category, so nothing else
// changes.
QCoro::Task<void> CloudSyncService::TablePulls::_pullArticleCategories()
{
    const ArticleCategoriesTable table = _database->articleCategories();
    const QString name = ArticleCategoriesTable::entityName();
    const auto map = plain<ArticleCategoriesCompanion, ArticleCategoryRow>(&articleCategoryFromCloud);
    Incoming<ArticleCategoriesTable> incoming;
    co_await _selectAllForCompany(
        name, [&](SelectedRows page) { return _prepare(table, std::move(page), map, incoming); });
    _printCount(name, incoming.received);
    QSet<qint64> skip = co_await _locallyPendingIds(name);

    QHash<QString, qint64> pulledIdOfName;
    for (const auto &entry : incoming.entries) {
        if (!skip.contains(entry.id)) {
            pulledIdOfName.insert(entry.wire.json().value(QLatin1String("name")).toString(), entry.id);
        }
    }
    const QList<ArticleCategoryRow> local =
        co_await _database->select(table).where(table.companyCode.equals(_companyCode)).get();
    QList<qint64> replaced;
    for (const ArticleCategoryRow &row : local) {
        const auto pulled = pulledIdOfName.constFind(row.name);
        if (pulled != pulledIdOfName.cend() && pulled.value() != row.id) {
            replaced.append(row.id);
            print(
                QStringLiteral("[CloudSync]   \"%1\": la categoria \"%2\" prende l'id del cloud %3 al posto "
                               "dell'id locale %4 (UPSERT in coda scartati).")
                    .arg(name, row.name)
                    .arg(pulled.value())
                    .arg(row.id));
        }
    }
    if (!replaced.isEmpty()) {
        const auto pushes = _database->pendingPushes();
        const std::function<void(Batch &)> build = [&](Batch &batch) {
            batch.deleteWhere(table, table.id.isIn(replaced));
            batch.deleteWhere(pushes, pushes.targetTableName.equals(name) && pushes.recordId.isIn(replaced));
        };
        co_await _database->batch(build);
    }
    co_await _write(incoming, std::move(skip));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullArticles()
{
    const auto pulled = co_await _pullCompanyTable(
        _database->articleCatalogItems(),
        plain<ArticleCatalogItemsCompanion, ArticleCatalogItem>(&articleFromCloud));
    // A local photo is never replaced by the cloud's.
    co_await _downloadMissingFiles(pulled, &enqueueArticlePhotoDownload, [](const ArticleCatalogItem &local) {
        return !local.photoPlaceholder.isEmpty() &&
               local.photoPlaceholder != QLatin1String(seed::kNoPhotoAsset);
    });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullClientDocuments()
{
    // The cloud gives each device every document it may hold, so a local one
    // the pull did not bring has gone for this device.
    const auto pulled = co_await _pullCompanyTable(
        _database->clientDocuments(), plain<ClientDocumentsCompanion, ClientDocument>(&clientDocumentFromCloud),
        QStringLiteral("→"), [this](QSet<qint64> received, QSet<qint64> pending) {
            return _dropClientDocumentsNotPulled(std::move(received), std::move(pending));
        });
    // Every row: the cache file may have gone since the last sync.
    co_await _downloadMissingFiles(pulled, &enqueueClientDocumentDownload,
                                   [](const ClientDocument &) { return false; });
}

QCoro::Task<void> CloudSyncService::TablePulls::_dropClientDocumentsNotPulled(QSet<qint64> received,
                                                                              QSet<qint64> pending)
{
    const ClientDocumentsTable table = _database->clientDocuments();
    const QList<ClientDocument> local =
        co_await _database->select(table).where(table.companyCode.equals(_companyCode)).get();
    QList<qint64> gone;
    QStringList cachedFiles;
    const std::optional<PullDownloadContext> downloads = _downloads();
    for (const ClientDocument &document : local) {
        if (received.contains(document.id) || pending.contains(document.id)) {
            continue;
        }
        gone.append(document.id);
        if (downloads) {
            cachedFiles.append(documentLocalCachePath(downloads->documentsDir,
                                                      QString::fromLatin1(kClientDocumentsCacheFolder),
                                                      document.fileType, document.remoteStoragePath));
        }
    }
    if (gone.isEmpty()) {
        co_return;
    }
    co_await _database->deleteWhere(table, table.id.isIn(gone));
    for (const QString &path : cachedFiles) {
        QFile::remove(path);
    }
    print(QStringLiteral("[CloudSync]   \"client_documents\": %1 documento/i non più nel cloud per questo "
                         "dispositivo rimosso/i in locale.")
              .arg(gone.size()));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullMaterialSafetySheets()
{
    const auto pulled =
        co_await _pullCompanyTable(_database->companyMaterialSafetySheets(),
                                   plain<CompanyMaterialSafetySheetsCompanion, CompanyMaterialSafetySheet>(
                                       &materialSafetySheetFromCloud));
    co_await _downloadMissingFiles(pulled, &enqueueMaterialSafetySheetDownload,
                                   [](const CompanyMaterialSafetySheet &) { return false; });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullCompanyBranding()
{
    const auto pulled = co_await _pullSingleton(
        _database->companyBrandingSettings(),
        plain<CompanyBrandingSettingsCompanion, CompanyBrandingSetting>(&companyBrandingFromCloud));
    const std::optional<PullDownloadContext> context = _downloads();
    if (!context) {
        co_return;
    }
    for (const Pulled<CompanyBrandingSetting> &row : pulled) {
        const bool hasLogo = row.before && !isEmpty(row.before->logoPlaceholder);
        // A row saved elsewhere after the local one may carry a new logo
        // under the same object name: it is fetched again.
        const bool savedLater = row.before && row.wire.timestamp("updated_at") > row.before->updatedAt;
        if (!hasLogo || savedLater) {
            co_await enqueueCompanyLogoDownload(*context, row.wire.json(), hasLogo);
        }
    }
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullCompanyAttendanceSettings()
{
    co_await _pullSingleton(_database->companyAttendanceSettings(),
                            [](const CloudRow &row, const CompanyAttendanceSetting *local) {
                                return std::optional(companyAttendanceSettingFromCloud(row, local));
                            });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullCompanyCertifications()
{
    const auto pulled = co_await _pullCompanyTable(
        _database->companyCertifications(), [](const CloudRow &row, const CompanyCertification *local) {
            return std::optional(companyCertificationFromCloud(
                row, local ? std::optional(local->imagePlaceholder) : std::nullopt));
        });
    // An image the device already showed before the write is kept; the
    // rows that get here showed none.
    co_await _downloadMissingFiles(
        pulled,
        [](PullDownloadContext context, QJsonObject wire) {
            return enqueueCertificationImageDownload(std::move(context), std::move(wire), true);
        },
        [](const CompanyCertification &local) { return !local.imagePlaceholder.isEmpty(); });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullCompanyVehicles()
{
    co_await _pullCompanyTable(_database->companyVehicles(),
                               plain<CompanyVehiclesCompanion, CompanyVehicle>(&companyVehicleFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullCompanyPayrollSettings()
{
    co_await _pullSingleton(
        _database->companyPayrollSettings(),
        plain<CompanyPayrollSettingsCompanion, CompanyPayrollSetting>(&companyPayrollSettingFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullCompanyHolidays()
{
    // The one count line with "->".
    co_await _pullCompanyTable(_database->companyHolidays(),
                               plain<CompanyHolidaysCompanion, CompanyHoliday>(&companyHolidayFromCloud),
                               QStringLiteral("->"));
}
