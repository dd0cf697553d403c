// The state of one installer's file transfer as this device sees it: from
// the file queue's rows, the progress of running uploads and whether the
// release row says the file is in the cloud.
#pragma once

#include "core/database/tables/database_tables.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

struct UploadState {
    enum class Kind {
        // Queued here, not started.
        waiting,
        // Being sent; fraction is the part sent, none before the first report.
        inProgress,
        // The last attempt failed; the queue tries again.
        retrying,
        // Every attempt failed; the operator deletes and uploads again.
        gaveUp,
        // The file is in the cloud.
        done,
        // Not queued here and not yet in the cloud: another device sends it.
        elsewhere,
    };

    Kind kind = Kind::elsewhere;
    std::optional<double> fraction;

    bool operator==(const UploadState &) const = default;

    // The last upload row of the queue (in its order) for the remote path
    // decides; without one, done when the file is ready, else elsewhere.
    static UploadState of(const QString &remotePath, const QList<PendingUpload> &queue,
                          const QMap<QString, double> &progress, bool fileReady);
};
