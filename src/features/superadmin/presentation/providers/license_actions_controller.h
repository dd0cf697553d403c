// The registry actions the operator's screens call: each forwards to the
// repository unchanged, so a screen holds no repository of its own.
#pragma once

#include "features/superadmin/domain/repositories/company_license_repository.h"

#include <memory>

class LicenseActionsController {
public:
    explicit LicenseActionsController(std::shared_ptr<CompanyLicenseRepository> repository);

    QCoro::Task<void> create(QString companyCode, QString companyName, std::optional<QString> adminEmail,
                             std::optional<QString> adminPassword);
    QCoro::Task<void> updateDetails(qint64 id, QString companyName, std::optional<QString> adminEmail);
    QCoro::Task<void> updateAdminPassword(QString companyCode, QString newPassword);
    QCoro::Task<void> remove(qint64 id);

private:
    std::shared_ptr<CompanyLicenseRepository> _repository;
};
