// Adulticide campaigns: the planned route (a KML text, kept with the row and
// uploaded compressed), the route the technician's phone records fix by fix,
// and the tracking and approval states. Every change but a single fix is
// pushed; only create waits for its push. The recorded path reaches the
// cloud with the next push of the row.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class AdulticideRepository {
public:
    // A new campaign; none stores NULL.
    struct CreateRequest {
        std::optional<QString> assignedTechnician{};
        std::optional<qint64> clientId{};
        std::optional<QString> clientName{};
        QString companyCode{};
        // The whole KML text of the planned route; an empty text is stored
        // as it is, with no file and no upload.
        std::optional<QString> kmlTrackBase{};
        QString name{};
    };

    virtual ~AdulticideRepository() = default;

    // The new campaign's id. Throws CloudSyncFailedException (with that id)
    // when the cloud did not take the row: it stays saved, its push and its
    // route's upload queued. When the route's file cannot be written or
    // queued, the row and the file are removed again before the error is
    // thrown.
    virtual QCoro::Task<qint64> create(CreateRequest request) = 0;
    // Tracking; the first start sets startedAt, a resume keeps it.
    virtual QCoro::Task<void> startTracking(qint64 id) = 0;
    // Adds a fix, stamped now, to the recorded path and its length; not
    // pushed. Appends to one campaign are applied one at a time in call
    // order, so a caller need not wait for one before starting the next. A
    // speed that is not a finite number is stored as unmeasured; a latitude
    // or longitude that is not finite throws std::invalid_argument and
    // writes nothing.
    virtual QCoro::Task<void> appendPoint(qint64 id, double latitude, double longitude, double speed) = 0;
    virtual QCoro::Task<void> pauseTracking(qint64 id) = 0;
    // Completed and submitted for approval, completedAt now.
    virtual QCoro::Task<void> stopAndSave(qint64 id) = 0;
    // Approved now, the note cleared.
    virtual QCoro::Task<void> approve(qint64 id) = 0;
    // Back to pending approval with the note; tracking state and times stay.
    virtual QCoro::Task<void> requestChanges(qint64 id, std::optional<QString> note) = 0;
    // The row here and in the cloud; the route's files stay. An unknown id
    // changes nothing anywhere.
    virtual QCoro::Task<void> remove(qint64 id) = 0;

    // Newest first.
    virtual Stream<QList<AdulticideCampaign>> watchAll(QString companyCode) = 0;
    // The campaigns assigned to exactly that name (letter case counts).
    virtual Stream<QList<AdulticideCampaign>> watchForTechnician(QString companyCode,
                                                                 QString technicianName) = 0;
    // The client's approved campaigns only.
    virtual Stream<QList<AdulticideCampaign>> watchApprovedForClient(qint64 clientId) = 0;
    virtual Stream<std::optional<AdulticideCampaign>> watchCampaign(qint64 id) = 0;
};
