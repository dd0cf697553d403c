// The technician's intervention work: the lists and rows the field screens
// watch, and every write made on site (activities with their products and
// stock, bait stations and their QR unlock, notes, signatures, completion).
// Office screens read the same watches.
//
// Watches emit the current result at once and again after every write to the
// tables they read, whether it came from a screen or from a sync pull. Writes
// change the local tables first and push the changed rows to the cloud
// without waiting; a push that cannot be sent waits in the sync queue and
// never fails the write.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class InterventionRepository {
public:
    virtual ~InterventionRepository() = default;

    // ---- reads

    // The company's interventions assigned to the technician (by full name)
    // and scheduled within the current local calendar day, earliest first.
    // The day moves at each local midnight while the stream is listened to.
    virtual Stream<QList<Intervention>> watchTodayForTechnician(QString companyCode,
                                                                QString technicianName) = 0;
    // The same company and technician, completed within the current local
    // day, newest completion first; follows midnight the same way.
    virtual Stream<QList<Intervention>> watchCompletedTodayForTechnician(QString companyCode,
                                                                         QString technicianName) = 0;
    // Scheduled at or after from and before to, earliest first.
    virtual Stream<QList<Intervention>> watchInRangeForTechnician(QString companyCode, QString technicianName,
                                                                  QDateTime from, QDateTime to) = 0;
    virtual Stream<std::optional<Intervention>> watchIntervention(qint64 id) = 0;
    // By id.
    virtual Stream<QList<InterventionActivity>> watchActivities(qint64 interventionId) = 0;
    // By id.
    virtual Stream<QList<InterventionCustomActivity>> watchCustomActivities(qint64 interventionId) = 0;
    // By station code in text order ("P10" before "P2").
    virtual Stream<QList<InterventionStation>> watchStations(qint64 interventionId,
                                                             TechnicianActivityType activityType) = 0;
    // Newest first.
    virtual Stream<QList<WarehouseMovement>> watchMovements(qint64 interventionId) = 0;

    // ---- activities, custom activities and stock

    // Marks the activity done or undone, with its note when one is given (the
    // screen also saves a note alone by passing the current state). A change
    // to done discharges the standard dose of the activity's product (the
    // chosen one, else the activity's default article); a change to undone
    // reverses the newest discharge of the activity.
    virtual QCoro::Task<void> toggleActivity(qint64 interventionId, TechnicianActivityType activityType,
                                             bool completed, std::optional<QString> note) = 0;
    // Chooses the activity's product; a done activity moves its discharge to it.
    virtual QCoro::Task<void> setActivityArticle(qint64 interventionId, TechnicianActivityType activityType,
                                                 QString articleCode) = 0;
    // As toggleActivity, for a company-defined activity type; its row on the
    // intervention is created on demand under the name given.
    virtual QCoro::Task<void> toggleCustomActivity(qint64 interventionId, qint64 customActivityId,
                                                   QString name, std::optional<QString> defaultArticleCode,
                                                   bool completed, std::optional<QString> note) = 0;
    virtual QCoro::Task<void> setCustomActivityArticle(qint64 interventionId, qint64 customActivityId,
                                                       QString name, QString articleCode) = 0;

    // ---- stations and QR unlock

    // Creates the activity's stations the first time its list is opened: the
    // client's contracted stations of the activity, else "P1" to "P5"
    // labelled by labelFor("1") to labelFor("5"). Written locally only; each
    // station reaches the cloud with its first change.
    virtual QCoro::Task<void> ensureStationsSeeded(qint64 interventionId, TechnicianActivityType activityType,
                                                   std::function<QString(const QString &)> labelFor) = 0;
    // Confirms the station once: stamps it, discharges its product and locks it.
    virtual QCoro::Task<void> confirmStation(qint64 stationId) = 0;
    virtual QCoro::Task<void> setStationVerified(qint64 stationId, bool verified) = 0;
    // Ignored for a confirmed station.
    virtual QCoro::Task<void> setStationConsumption(qint64 stationId,
                                                    std::optional<BaitConsumption> consumption) = 0;
    // The photo path is dropped with the anomaly none.
    virtual QCoro::Task<void> setStationAnomaly(qint64 stationId, StationAnomaly anomaly,
                                                std::optional<QString> photoPath) = 0;
    // Stores the photo (compressed) as the station's anomaly photo and queues
    // its upload.
    virtual QCoro::Task<void> attachAnomalyPhoto(qint64 stationId, QByteArray bytes) = 0;
    // Chooses the station's product and fills it into the open stations of the
    // same activity that have none yet.
    virtual QCoro::Task<void> setStationArticle(qint64 stationId, QString articleCode) = 0;
    // True when the station is now unlocked, false when the scanned code is
    // not the one stored on the client's contract station.
    virtual QCoro::Task<bool> unlockStationWithQr(qint64 stationId, QString scannedCode) = 0;

    // ---- notes, signatures and completion

    virtual QCoro::Task<void> setTechnicianNotes(qint64 interventionId, QString notes) = 0;
    // path: the local signature file, or "" after the pad was cleared.
    virtual QCoro::Task<void> setSignature(qint64 interventionId, QString path, bool technician) = 0;
    // Completed and submitted for approval, now.
    virtual QCoro::Task<void> completeIntervention(qint64 interventionId) = 0;
};
