// The company's certification badges: images printed small in the report's
// footer, each with a title shown only in the settings.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class CompanyCertificationRepository {
public:
    virtual ~CompanyCertificationRepository() = default;

    // The company's badges, newest first; again after every change of the
    // table.
    virtual Stream<QList<CompanyCertification>> watchAll(QString companyCode) = 0;
    // Stores a new badge from raw image bytes: the row, then its image file
    // and queued upload, then the row's image path; the new id. Completes
    // after the local writes; the push runs without waiting. A failure after
    // the row was written leaves it without an image and unpushed.
    virtual QCoro::Task<qint64> upload(QByteArray bytes, QString companyCode, QString title) = 0;
    // Removes the badge locally, then in the cloud without waiting; the image
    // file and the stored object stay. An id without a local row sends
    // nothing.
    virtual QCoro::Task<void> remove(qint64 id) = 0;
};
