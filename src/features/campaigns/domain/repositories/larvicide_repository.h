// Larvicide campaigns and the points a technician records in them: treated or
// untreated breeding spots. Every change is written here first and then
// pushed; only create waits for its push.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class LarvicideRepository {
public:
    // A new campaign; none stores NULL.
    struct CreateRequest {
        std::optional<QString> assignedTechnician{};
        std::optional<qint64> clientId{};
        std::optional<QString> clientName{};
        QString companyCode{};
        QString name{};
    };

    virtual ~LarvicideRepository() = default;

    // The new campaign's id. Throws CloudSyncFailedException (with that id)
    // when the cloud did not take the row: it stays saved and queued.
    virtual QCoro::Task<qint64> create(CreateRequest request) = 0;
    // A point recorded now; pushed with its campaign's company code.
    virtual QCoro::Task<void> addPoint(qint64 campaignId, double latitude, double longitude,
                                       bool treated) = 0;
    // Submitted for approval, completed now.
    virtual QCoro::Task<void> closeCampaign(qint64 id) = 0;
    // Approved now, the note cleared.
    virtual QCoro::Task<void> approve(qint64 id) = 0;
    // Back to pending approval with the note; the times stay.
    virtual QCoro::Task<void> requestChanges(qint64 id, std::optional<QString> note) = 0;
    // The campaign and its points, here and (through the campaign's cloud
    // deletion) in the cloud; an unknown id changes nothing anywhere.
    virtual QCoro::Task<void> remove(qint64 id) = 0;

    // Newest first.
    virtual Stream<QList<LarvicideCampaign>> watchAll(QString companyCode) = 0;
    // The campaigns assigned to exactly that name (letter case counts).
    virtual Stream<QList<LarvicideCampaign>> watchForTechnician(QString companyCode,
                                                                QString technicianName) = 0;
    // Every campaign of the client, in every approval state.
    virtual Stream<QList<LarvicideCampaign>> watchForClient(qint64 clientId) = 0;
    // Oldest first.
    virtual Stream<QList<LarvicidePoint>> watchPoints(qint64 campaignId) = 0;
    virtual Stream<std::optional<LarvicideCampaign>> watchCampaign(qint64 id) = 0;
};
