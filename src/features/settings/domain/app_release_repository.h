// The installer releases the platform operator publishes for every company's
// users: Windows setup programs and Android packages. Releases belong to no
// company; their cloud rows carry the company code "PLATFORM" and every
// device pulls all of them. A release is listed for download once its file
// is in the cloud (fileReadyAt set).
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class AppReleaseRepository {
public:
    virtual ~AppReleaseRepository() = default;

    // Every release, the newest uploadedAt first.
    virtual Stream<QList<AppRelease>> watchAll() = 0;
    // Records the release, keeps a scratch copy of the bytes for the file
    // queue, queues its upload and starts the push of the row.
    virtual QCoro::Task<void> upload(QByteArray bytes, QString fileName, std::optional<QString> note,
                                     AppReleasePlatform platform, QString versionLabel) = 0;
    // Removes the release here and in the cloud, with its queued upload and
    // scratch copy; a release already gone here deletes nothing in the cloud.
    virtual QCoro::Task<void> remove(qint64 id) = 0;
};

// "Windows Desktop" and "Android", the same in every language.
QString appReleasePlatformLabel(AppReleasePlatform platform);
