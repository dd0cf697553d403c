// The report document of an approved intervention: its input read from the
// local rows, built by the injected builder, written to
// "intervention_reports/<id>.pdf" in the documents directory and queued for
// the bucket "intervention-pdfs"; and the pass over the documents still owed.
#include "features/office/data/repositories/office_intervention_repository_impl.h"

#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/utils/article_photo_files.h"
#include "features/office/data/repositories/owed_intervention_reports.h"
#include "features/office/domain/entities/synthetic_client.h"

#include <QDebug>
#include <QDir>

#include <stdexcept>

namespace {

const QString kReportsFolder = QStringLiteral("intervention_reports");

// The first row of a query that may hold more than one, or none.
template <typename Row> std::optional<Row> firstOf(const QList<Row> &rows)
{
    return rows.isEmpty() ? std::nullopt : std::optional<Row>(rows.first());
}

} // namespace

QString OfficeInterventionRepositoryImpl::reportLocalPath(const QString &documentsDir, qint64 interventionId)
{
    return QDir(documentsDir)
        .filePath(kReportsFolder + QLatin1Char('/') + QString::number(interventionId) +
                  QStringLiteral(".pdf"));
}

QCoro::Task<void> OfficeInterventionRepositoryImpl::generateOwedReports(QString companyCode)
{
    const auto self = shared_from_this();
    for (const qint64 id : OwedInterventionReports::ids()) {
        co_await _generateAndUploadReportPdf(id, companyCode);
    }
}

QCoro::Task<void> OfficeInterventionRepositoryImpl::_generateReportsAfterApproval(qint64 id)
{
    const auto self = shared_from_this();
    const InterventionsTable t;
    const std::optional<Intervention> row =
        co_await _database->select(t).where(t.id.equals(id)).getSingleOrNull();
    if (!row) {
        // Deleted since: nothing is owed for it.
        OwedInterventionReports::remove(id);
        co_return;
    }
    co_await generateOwedReports(row->companyCode);
}

QCoro::Task<void> OfficeInterventionRepositoryImpl::_generateAndUploadReportPdf(qint64 id,
                                                                                QString companyCode)
{
    const auto self = shared_from_this();
    if (_reportsInProgress.contains(id)) {
        co_return;
    }
    _reportsInProgress.insert(id);
    std::exception_ptr failure;
    try {
        const InterventionsTable t;
        const std::optional<Intervention> row =
            co_await _database->select(t).where(t.id.equals(id)).getSingleOrNull();
        if (!row || row->approvalStatus != ReportApprovalStatus::approved) {
            // Gone, or sent back for changes since: no document is owed.
            OwedInterventionReports::remove(id);
        } else if (row->companyCode == companyCode) {
            if (!_buildReport) {
                throw std::runtime_error("no builder of the report document is available");
            }
            InterventionReportInput input = co_await _reportInputFor(*row);
            QCoro::Task<QByteArray> building = _buildReport(std::move(input));
            const QByteArray bytes = co_await std::move(building);
            const QString localPath = reportLocalPath(_storage->documentsDir(), id);
            co_await writeFileAtomically(localPath, bytes);
            FileTransferRequest upload{.bucket = bucket::interventionPdfs,
                                       .companyCode = row->companyCode,
                                       .contentType = mimeTypeForExtension(QStringLiteral("pdf")),
                                       .localPath = localPath,
                                       .remotePath = interventionPdfRemotePath(row->companyCode, id)};
            co_await _storage->enqueueUpload(std::move(upload));
            OwedInterventionReports::remove(id);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    _reportsInProgress.remove(id);
    if (failure) {
        // The approval stays; the document stays owed for the next pass.
        qDebug().noquote() << QStringLiteral(
                                  "[OfficeInterventionRepository] Generazione/upload PDF fallita: ") +
                                  UncaughtErrors::describe(failure) + QLatin1Char('\n') +
                                  UncaughtErrors::currentStackTrace();
    }
}

QCoro::Task<InterventionReportInput>
OfficeInterventionRepositoryImpl::_reportInputFor(Intervention intervention)
{
    const auto self = shared_from_this();
    const QString companyCode = intervention.companyCode;
    const qint64 id = intervention.id;
    InterventionReportInput input;

    std::optional<Client> client;
    if (intervention.clientId) {
        const ClientsTable clients;
        client = co_await _database->select(clients)
                     .where(clients.id.equals(*intervention.clientId))
                     .getSingleOrNull();
    }
    // A client deleted since (or none at all): the copy the intervention took
    // when it was scheduled, so that an approved report always has its
    // document.
    input.client = client ? *client : _syntheticClientFromIntervention(intervention);

    const CompanyLicensesTable licenses;
    const QList<CompanyLicense> license =
        co_await _database->select(licenses).where(licenses.companyCode.equals(companyCode)).get();
    input.companyName = license.isEmpty() ? QString() : license.first().companyName;

    const CompanyBrandingSettingsTable branding;
    const QList<CompanyBrandingSetting> brandingRows =
        co_await _database->select(branding).where(branding.companyCode.equals(companyCode)).get();
    input.branding = firstOf(brandingRows);

    // Newest first, as the preview on the other devices reads them, so both
    // documents place the badges alike.
    const CompanyCertificationsTable certifications;
    input.certifications =
        co_await _database->select(certifications)
            .where(certifications.companyCode.equals(companyCode))
            .orderBy(QList<OrderingTerm>() << certifications.uploadedAt.desc() << certifications.id.desc())
            .get();

    const ArticleCatalogItemsTable articles;
    const QList<ArticleCatalogItem> catalogue =
        co_await _database->select(articles).where(articles.companyCode.equals(companyCode)).get();
    for (const ArticleCatalogItem &article : catalogue) {
        input.articlesByCode.insert(article.code, article);
    }

    const InterventionActivitiesTable activities;
    input.activities =
        co_await _database->select(activities).where(activities.interventionId.equals(id)).get();
    const InterventionStationsTable stations;
    input.stations = co_await _database->select(stations).where(stations.interventionId.equals(id)).get();
    const WarehouseMovementsTable movements;
    input.movements = co_await _database->select(movements).where(movements.interventionId.equals(id)).get();
    const InterventionCustomActivitiesTable customActivities;
    input.customActivities =
        co_await _database->select(customActivities).where(customActivities.interventionId.equals(id)).get();

    const CompanyAttendanceSettingsTable attendance;
    const QList<CompanyAttendanceSetting> settings =
        co_await _database->select(attendance).where(attendance.companyCode.equals(companyCode)).get();
    // An absent settings row counts as no country.
    const QString countryCode =
        settings.isEmpty() ? QString() : settings.first().holidayCountryCode.trimmed();
    input.countryCode = countryCode.isEmpty() ? std::nullopt : std::optional(countryCode);

    // The client's language, else the language of the company's country
    // (Italian without one).
    input.language = AppLanguage::byCode(input.client.language.value_or(QString()))
                         .value_or(AppLanguage::forCountry(input.countryCode));
    input.intervention = std::move(intervention);
    co_return input;
}
