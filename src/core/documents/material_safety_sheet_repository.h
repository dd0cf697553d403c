// The safety data sheets of the products a company uses, shared with all its
// users: the office uploads and deletes them, every role lists and opens
// them. Sheet files follow the scheme of client documents (a cached file as
// picked, a compressed copy in the file store).
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class MaterialSafetySheetRepository {
public:
    virtual ~MaterialSafetySheetRepository() = default;

    // Stores a new sheet (cached file, upload copy, row, queued upload); the
    // new id. Any failure reaches the caller.
    virtual QCoro::Task<qint64> upload(QByteArray bytes, QString companyCode, QString fileName,
                                       QString fileType, QString title) = 0;
    // Deletes the sheet here and in the cloud, with its files (as a client
    // document's deletion does). An unknown id changes nothing.
    virtual QCoro::Task<void> remove(qint64 id) = 0;
    // The company's sheets, newest first.
    virtual Stream<QList<CompanyMaterialSafetySheet>> watchAll(QString companyCode) = 0;
};
