// The landing of a downloaded body: the rows of six tables that name the
// file (the campaign's KML track, a signature, a station's anomaly photo, an
// article photo, the company logo, a certification) and the gunzipping of a
// compressed document into the cache.
#include "core/cloud/supabase_storage_service.h"

#include "core/cloud/storage_queue_log.h"
#include "core/utils/gzip_bytes.h"
#include "core/utils/kml_gzip_codec.h"
#include "core/utils/safe_file_names.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

namespace {

using Kind = DownloadLanding::Kind;
using storage_queue_detail::print;

// Gunzipping and reading downloaded bodies is file work: one worker thread.
QThreadPool &fileWorkPool()
{
    // Made at the first call and never deleted, so no static destructor waits for a running job at
    // exit. With one thread the jobs run one after another.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool();
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

// Runs file work on the worker. Its error reaches the caller unchanged:
// QtConcurrent would wrap it, or lose it for a future without a value.
template <typename R> QCoro::Task<R> onFileWorker(std::function<R()> work)
{
    // One of the two members is set: the value when the work returned, the error when it threw.
    struct Outcome {
        std::optional<R> value;
        std::exception_ptr error;
    };
    // The work is captured by copy, so the job owns its function object independently of the
    // waiting coroutine.
    QFuture<Outcome> future = QtConcurrent::run(&fileWorkPool(), [work] {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    // Suspends the coroutine instead of blocking its thread while the worker runs.
    Outcome outcome = co_await future;
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    // With no error the value is set, so it can be dereferenced.
    co_return std::move(*outcome.value);
}

// The compressed KML of a campaign, read and inflated off the UI thread.
QString readKmlBody(const QString &path)
{
    QFile body(path);
    if (!body.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(QStringLiteral("cannot read %1").arg(path).toStdString());
    }
    // The size is tested before readAll, so an oversized body is refused before it is loaded into
    // memory; one of exactly kMaxKmlBytes still passes.
    if (body.size() > kMaxKmlBytes) {
        throw GzipError("KML: the compressed route is larger than the limit");
    }
    return decompressKmlBytes(body.readAll());
}

// The rows whose code, sanitised as object names are, is the code a path
// names: a code with other characters still finds its row.
template <typename Row, typename CodeOf>
QList<qint64> idsWithSanitisedCode(const QList<Row> &rows, const QString &code, CodeOf codeOf)
{
    // The code passed in must already be sanitised, since only the row's side is converted here: a
    // row with "A/3" matches "A_3". Several rows can match and all their ids are returned; without
    // a match the list is empty.
    QList<qint64> ids;
    for (const Row &row : rows) {
        if (sanitisedCode(codeOf(row)) == code) {
            ids.append(row.id);
        }
    }
    return ids;
}

} // namespace

// Turns a finished transfer into local data, by the kind of its landing. bodyPath is where the
// transfer wrote: a scratch file for a campaign or a compressed document, otherwise the row's own
// local path. Errors are not caught here: they reach _processSingleDownload, which then marks the
// queue row failed instead of removing it.
QCoro::Task<void> SupabaseStorageService::_applyDownloadedBytes(PendingUpload row, DownloadLanding landing,
                                                                QString bodyPath)
{
    // The coroutine suspends on the worker and the database; this reference keeps the service, and
    // the members used after each resumption, alive.
    const auto self = shared_from_this();
    AppDatabase &db = *m_syncWriter;
    const QString localPath = row.localFilePath;
    switch (landing.kind) {
    case Kind::CampaignKml: {
        // The caller's scratch file must exist until this has run; it does, because the caller
        // awaits the whole landing before it removes the file.
        std::function<QString()> inflate = [bodyPath] { return readKmlBody(bodyPath); };
        const QString kml = co_await onFileWorker(inflate);
        const AdulticideCampaignsTable t = db.adulticideCampaigns();
        AdulticideCampaignsCompanion change;
        // The column takes the inflated text itself, not a path, so the scratch file is no longer
        // needed afterwards.
        change.kmlTrackBase = std::optional(kml);
        co_await db.update(change, t.id.equals(landing.id));
        print(QStringLiteral(
                  "[StorageQueue]   Traccia KML della Campagna #%1 decompressa e applicata in locale.")
                  .arg(landing.id));
        break;
    }
    case Kind::Signature: {
        const InterventionsTable t = db.interventions();
        InterventionsCompanion change;
        // Only the signature that the path names is set; the column of the other one stays out of
        // the change.
        if (landing.technician) {
            change.technicianSignaturePath = std::optional(localPath);
        } else {
            change.clientSignaturePath = std::optional(localPath);
        }
        co_await db.update(change, t.id.equals(landing.id));
        print(QStringLiteral("[StorageQueue]   Firma dell'Intervento #%1 scaricata e applicata in locale.")
                  .arg(landing.id));
        break;
    }
    case Kind::StationAnomaly: {
        const InterventionStationsTable t = db.interventionStations();
        // The path carries only the sanitised code, which SQL cannot compare with the stored one,
        // so the stations of the intervention are loaded and matched in memory.
        const QList<InterventionStation> stations =
            co_await db.select(t).where(t.interventionId.equals(landing.id)).get();
        const QList<qint64> ids = idsWithSanitisedCode(
            stations, landing.code, [](const InterventionStation &s) { return s.stationCode; });
        InterventionStationsCompanion change;
        change.anomalyPhotoPath = std::optional(localPath);
        co_await db.update(change, t.id.isIn(ids));
        print(
            QStringLiteral("[StorageQueue]   Foto anomalia della postazione %1 (Intervento #%2) scaricata e "
                           "applicata in locale.")
                .arg(landing.code)
                .arg(landing.id));
        break;
    }
    case Kind::ArticlePhoto: {
        const ArticleCatalogItemsTable t = db.articleCatalogItems();
        // Matched in memory like the stations, but within one company: the same article code in
        // another company must not receive this photo.
        const QList<ArticleCatalogItem> articles =
            co_await db.select(t).where(t.companyCode.equals(landing.companyCode)).get();
        const QList<qint64> ids =
            idsWithSanitisedCode(articles, landing.code, [](const ArticleCatalogItem &a) { return a.code; });
        ArticleCatalogItemsCompanion change;
        change.photoPlaceholder = localPath;
        co_await db.update(change, t.id.isIn(ids));
        print(QStringLiteral("[StorageQueue]   Foto dell'articolo %1 scaricata e applicata in locale.")
                  .arg(landing.code));
        break;
    }
    case Kind::CompanyLogo: {
        const CompanyBrandingSettingsTable t = db.companyBrandingSettings();
        CompanyBrandingSettingsCompanion change;
        change.logoPlaceholder = std::optional(localPath);
        // The logo path holds no record id, so the row is found by its company code.
        co_await db.update(change, t.companyCode.equals(landing.companyCode));
        print(QStringLiteral(
                  "[StorageQueue]   Logo White-Label della ditta %1 scaricato e applicato in locale.")
                  .arg(landing.companyCode));
        break;
    }
    case Kind::Certification: {
        const CompanyCertificationsTable t = db.companyCertifications();
        CompanyCertificationsCompanion change;
        change.imagePlaceholder = localPath;
        co_await db.update(change, t.id.equals(landing.id));
        print(QStringLiteral("[StorageQueue]   Certificazione #%1 scaricata e applicata in locale.")
                  .arg(landing.id));
        break;
    }
    case Kind::Document: {
        // Without gunzip the transfer has already written the document to localPath and only the
        // log line remains.
        if (landing.gunzip) {
            // Returns a bool only because onFileWorker needs a value: its Outcome holds a
            // std::optional<R>, which cannot be made for void.
            std::function<bool()> inflate = [bodyPath, localPath] {
                decompressGzipFile(bodyPath, localPath, kMaxDocumentBytes);
                return true;
            };
            co_await onFileWorker(inflate);
        }
        print(QStringLiteral("[StorageQueue]   Documento scaricato e messo in cache locale: %1")
                  .arg(localPath));
        break;
    }
    // A plain file already lies at its local path and no row names it. Unusable paths are
    // discarded by _processSingleDownload before any transfer.
    case Kind::PlainFile:
    case Kind::Unusable:
        break;
    }
}
