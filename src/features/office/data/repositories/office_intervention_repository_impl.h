// OfficeInterventionRepository over the local database, the cloud sync and
// the file queue, with the report document built by an injected builder. It
// keeps no data of its own: every operation reads what it needs from the
// database (and, for the owed documents, from the device's preferences); it
// only remembers which documents are being built right now, so that two
// passes that overlap never build the same one twice.
//
// The implementation is split by subject, both sharing this header:
//   office_intervention_repository_impl.cpp          scheduling, moves, deletion, decisions, lists
//   office_intervention_repository_impl_reports.cpp  the report document and the owed documents
//
// Lifetime: create with std::make_shared. Every operation holds the
// repository (and through it the database and the services) until it ends,
// also the work it started without waiting.
#pragma once

#include "core/pdf/intervention_report_input.h"
#include "features/office/domain/repositories/office_intervention_repository.h"

#include <QSet>

#include <memory>

class AppDatabase;
class CloudSyncService;
class SupabaseStorageService;

class OfficeInterventionRepositoryImpl final
    : public OfficeInterventionRepository,
      public std::enable_shared_from_this<OfficeInterventionRepositoryImpl> {
public:
    OfficeInterventionRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                     std::shared_ptr<CloudSyncService> cloudSync,
                                     std::shared_ptr<SupabaseStorageService> storage,
                                     InterventionReportBuilder buildReport);

    QCoro::Task<qint64>
    scheduleIntervention(qint64 clientId, QString companyCode, std::optional<QString> officeNotes,
                         QDateTime scheduledAt,
                         std::optional<QString> assignedTechnician = std::nullopt) override;
    QCoro::Task<void> reschedule(qint64 id, QDateTime scheduledAt, RescheduleOptions options = {}) override;
    QCoro::Task<void> deleteIntervention(qint64 id) override;

    Stream<QList<Intervention>> watchInRange(QString companyCode, QDateTime from, QDateTime to) override;
    Stream<QList<Intervention>> watchPendingApprovals(QString companyCode) override;
    Stream<QList<Intervention>> watchApprovedToday(QString companyCode) override;
    Stream<QList<Intervention>> watchAllApproved(QString companyCode) override;

    QCoro::Task<void> approve(qint64 interventionId) override;
    QCoro::Task<void> requestChanges(qint64 interventionId, QString note) override;

    QCoro::Task<void> generateOwedReports(QString companyCode) override;

    // "<documents directory>/intervention_reports/<id>.pdf"
    static QString reportLocalPath(const QString &documentsDir, qint64 interventionId);

private:
    // Start the push of the stored row(s) without waiting: the intervention;
    // the new intervention and then its activities.
    void _pushToCloud(qint64 id);
    void _pushScheduledToCloud(qint64 interventionId);
    // Drops the queued transfers of the report and of the two signatures
    // (whatever their direction) and starts the deletion of their remote
    // objects without waiting.
    QCoro::Task<void> _deleteOrphanFiles(Intervention intervention);

    // The document of one approved intervention of the company: gathered,
    // built, written and queued for upload; the owed list follows the
    // outcome. An intervention of another company is left for that company's
    // sessions (its upload goes under that company's sign-in). Never fails: a
    // failure is logged with its stack and the id stays owed.
    QCoro::Task<void> _generateAndUploadReportPdf(qint64 id, QString companyCode);
    // What the builder takes, read from the intervention's rows and its
    // company's; a client missing here is replaced by the intervention's copy.
    QCoro::Task<InterventionReportInput> _reportInputFor(Intervention intervention);
    // After an approval: the documents its company owes, the new one among
    // them.
    QCoro::Task<void> _generateReportsAfterApproval(qint64 id);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
    std::shared_ptr<SupabaseStorageService> _storage;
    InterventionReportBuilder _buildReport;
    QSet<qint64> _reportsInProgress;
};
