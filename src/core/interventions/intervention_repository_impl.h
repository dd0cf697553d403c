// InterventionRepository over the local database, with the pushes of the
// cloud sync and, for anomaly photos, the file queue. It keeps no data of its
// own: every operation reads what it needs from the database.
//
// The implementation is split by subject, all sharing this header:
//   intervention_repository_impl.cpp             reads and shared steps
//   intervention_repository_impl_activities.cpp  activities, custom activities, stock
//   intervention_repository_impl_stations.cpp    stations and QR unlock
//   intervention_repository_impl_completion.cpp  notes, signatures, completion
//
// Stock: a discharge, its reversal and the swap of a product are written in
// one transaction together with the row write that decides them; quantities
// change by relative updates and the movement is inserted or deleted in the
// same transaction, so neither a crash nor an interleaved write loses a
// quantity. Because each operation on an activity or a station reads its row
// inside its transaction, and transactions run one at a time, a second tap
// that overlaps the first sees the first one's result and never discharges
// twice. Pushes start once the transaction has committed.
//
// Lifetime: create with std::make_shared. Every operation holds the
// repository (and through it the database and the services) until it ends,
// also the pushes it started without waiting.
#pragma once

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"
#include "core/interventions/intervention_repository.h"

#include <functional>
#include <memory>
#include <vector>

class InterventionRepositoryImpl final : public InterventionRepository,
                                         public std::enable_shared_from_this<InterventionRepositoryImpl> {
public:
    InterventionRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudSyncService> cloud,
                               std::shared_ptr<SupabaseStorageService> storage);

    // ---- reads
    Stream<QList<Intervention>> watchTodayForTechnician(QString companyCode, QString technicianName) override;
    Stream<QList<Intervention>> watchCompletedTodayForTechnician(QString companyCode,
                                                                 QString technicianName) override;
    Stream<QList<Intervention>> watchInRangeForTechnician(QString companyCode, QString technicianName,
                                                          QDateTime from, QDateTime to) override;
    Stream<std::optional<Intervention>> watchIntervention(qint64 id) override;
    Stream<QList<InterventionActivity>> watchActivities(qint64 interventionId) override;
    Stream<QList<InterventionCustomActivity>> watchCustomActivities(qint64 interventionId) override;
    Stream<QList<InterventionStation>> watchStations(qint64 interventionId,
                                                     TechnicianActivityType activityType) override;
    Stream<QList<WarehouseMovement>> watchMovements(qint64 interventionId) override;

    // ---- activities, custom activities and stock
    QCoro::Task<void> toggleActivity(qint64 interventionId, TechnicianActivityType activityType,
                                     bool completed, std::optional<QString> note) override;
    QCoro::Task<void> setActivityArticle(qint64 interventionId, TechnicianActivityType activityType,
                                         QString articleCode) override;
    QCoro::Task<void> toggleCustomActivity(qint64 interventionId, qint64 customActivityId, QString name,
                                           std::optional<QString> defaultArticleCode, bool completed,
                                           std::optional<QString> note) override;
    QCoro::Task<void> setCustomActivityArticle(qint64 interventionId, qint64 customActivityId, QString name,
                                               QString articleCode) override;

    // ---- stations and QR unlock
    QCoro::Task<void> ensureStationsSeeded(qint64 interventionId, TechnicianActivityType activityType,
                                           std::function<QString(const QString &)> labelFor) override;
    QCoro::Task<void> confirmStation(qint64 stationId) override;
    QCoro::Task<void> setStationVerified(qint64 stationId, bool verified) override;
    QCoro::Task<void> setStationConsumption(qint64 stationId,
                                            std::optional<BaitConsumption> consumption) override;
    QCoro::Task<void> setStationAnomaly(qint64 stationId, StationAnomaly anomaly,
                                        std::optional<QString> photoPath) override;
    QCoro::Task<void> attachAnomalyPhoto(qint64 stationId, QByteArray bytes) override;
    QCoro::Task<void> setStationArticle(qint64 stationId, QString articleCode) override;
    QCoro::Task<bool> unlockStationWithQr(qint64 stationId, QString scannedCode) override;

    // ---- notes, signatures and completion
    QCoro::Task<void> setTechnicianNotes(qint64 interventionId, QString notes) override;
    QCoro::Task<void> setSignature(qint64 interventionId, QString path, bool technician) override;
    QCoro::Task<void> completeIntervention(qint64 interventionId) override;

    // ---- steps shared by the operations
    //
    // The steps that take a DatabaseOps run inside the caller's transaction
    // (pass its handle); those that take an AfterCommit add the pushes of the
    // rows they changed to it, for the caller to start after the commit.

    // The cloud work that follows a committed transaction, in order.
    class AfterCommit {
    public:
        void add(std::function<void()> step) { m_steps.push_back(std::move(step)); }
        void run();

    private:
        std::vector<std::function<void()>> m_steps;
    };

    // The company code of the intervention; exactly one row is required.
    static QCoro::Task<QString> _companyCodeForIntervention(DatabaseOps &db, qint64 interventionId);
    // The catalogue article of the intervention's company with that code.
    static QCoro::Task<std::optional<ArticleCatalogItem>>
    _resolveArticleByCode(DatabaseOps &db, qint64 interventionId, QString code);
    // Takes quantity of the article from the company's stock (relative
    // update, no lower bound; nothing when there is no stock row) and records
    // the movement of the intervention under reason (also without stock row).
    QCoro::Task<void> _dischargeArticle(DatabaseOps &tx, AfterCommit &after, QString articleCode,
                                        qint64 interventionId, QString reason, double quantity);
    // Gives back the newest movement of the intervention with exactly that
    // reason (by occurred_at, then by id) to its stock row and deletes it,
    // here and then in the cloud. Nothing when there is none.
    QCoro::Task<void> _reverseLastMovement(DatabaseOps &tx, AfterCommit &after, qint64 interventionId,
                                           QString reason);
    // The intervention's row of the custom activity type, created with the
    // given name unless it exists (then it keeps its stored name).
    static QCoro::Task<InterventionCustomActivity> _customRow(DatabaseOps &db, qint64 interventionId,
                                                              qint64 customActivityId, QString name);

    // ---- pushes, each started without waiting by the operation that changed the row;
    // the rows that the office writes too send only the columns the operation changed
    QCoro::Task<bool> _pushActivityToCloud(qint64 interventionId, TechnicianActivityType activityType,
                                           ChangedColumns changed);
    QCoro::Task<bool> _pushCustomActivity(qint64 id, ChangedColumns changed);
    QCoro::Task<bool> _pushWarehouseStockToCloud(qint64 id);
    QCoro::Task<bool> _pushWarehouseMovementToCloud(qint64 id);
    QCoro::Task<void> _deleteWarehouseMovementFromCloud(qint64 movementId, qint64 interventionId);
    QCoro::Task<bool> _pushStationToCloud(qint64 stationId, ChangedColumns changed);
    QCoro::Task<bool> _pushContractStationToCloud(qint64 id);
    QCoro::Task<bool> _pushToCloud(qint64 interventionId, ChangedColumns changed);

private:
    using WriteBody = std::function<QCoro::Task<void>(DatabaseOps &tx, AfterCommit &after)>;
    // Runs body in one transaction, then starts the cloud work it collected;
    // holds the repository meanwhile.
    QCoro::Task<void> writeThenPush(WriteBody body);
    // Starts a push without waiting; its failure goes to the uncaught-error hook.
    static void startPush(QCoro::Task<bool> push);
    // The stock steps of the operations on one activity row, standard or
    // custom, in the caller's transaction: after a change of done, a
    // discharge of the article (when it resolves) or the reversal; after a
    // new product of a done activity, the reversal and the new discharge.
    QCoro::Task<void> applyToggle(DatabaseOps &tx, AfterCommit &after, qint64 interventionId,
                                  bool wasCompleted, bool completed, std::optional<QString> articleCode,
                                  QString reason);
    QCoro::Task<void> applyArticleSwap(DatabaseOps &tx, AfterCommit &after, qint64 interventionId,
                                       bool wasCompleted, QString articleCode, QString reason);

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<CloudSyncService> m_cloud;
    std::shared_ptr<SupabaseStorageService> m_storage;
};
