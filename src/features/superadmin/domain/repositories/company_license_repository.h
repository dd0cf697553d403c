// The company registry: one row per company code in company_licenses,
// mirrored to the cloud table of the same name. The operator creates, edits
// and deletes companies; every other role only reads its own company's row.
// Each write is stored here first; the push (and, after a creation, the
// operator's companies sync) runs afterwards without the caller waiting.
// Plain passwords exist only in the calls: they are hashed before anything
// is stored or pushed.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class CompanyLicenseRepository {
public:
    virtual ~CompanyLicenseRepository() = default;

    // Every company row by company_name in the database's plain text order
    // (upper case before lower case), again after every change of the table.
    virtual Stream<QList<CompanyLicense>> watchAll() = 0;
    // The row whose code equals the code exactly; none while there is none.
    virtual Stream<std::optional<CompanyLicense>> watchByCompanyCode(QString companyCode) = 0;

    // Registers a company with its first office account. A code that is not
    // 1 to 50 characters of A-Z, 0-9, "-" and "_", or that is reserved,
    // fails with InvalidCompanyCodeError; an existing code fails on the
    // table's uniqueness. Either way nothing is stored or pushed.
    virtual QCoro::Task<void> create(QString companyCode, QString companyName,
                                     std::optional<QString> adminEmail,
                                     std::optional<QString> adminPassword) = 0;
    // Name and office e-mail (none clears it); the cloud keeps its password
    // hash.
    virtual QCoro::Task<void> updateDetails(qint64 id, QString companyName,
                                            std::optional<QString> adminEmail) = 0;
    // A new password of the office administrator of the company with that
    // code; fails, writing nothing, when no row has the code.
    virtual QCoro::Task<void> updateAdminPassword(QString companyCode, QString newPassword) = 0;
    // (The "delete" operation: a C++ keyword.) Deletes the registry row here and then in the cloud (or queues
    // the cloud deletion); an id without a local row deletes nothing anywhere.
    virtual QCoro::Task<void> remove(qint64 id) = 0;
};
