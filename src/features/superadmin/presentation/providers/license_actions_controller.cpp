/*
 * Passes the registry actions on to the repository, each in a coroutine that ends, or fails,
 * together with the repository's task.
 */
#include "features/superadmin/presentation/providers/license_actions_controller.h"

LicenseActionsController::LicenseActionsController(std::shared_ptr<CompanyLicenseRepository> repository)
    : _repository(std::move(repository))
{
}

// Each keeps the repository alive until its call has ended.

QCoro::Task<void> LicenseActionsController::create(QString companyCode, QString companyName,
                                                   std::optional<QString> adminEmail,
                                                   std::optional<QString> adminPassword)
{
    // A copy in the coroutine frame is needed because a controller destroyed during the await
    // takes _repository with it. No member is used after this line, so the controller itself may
    // go while the call runs.
    const auto repository = _repository;
    co_await repository->create(std::move(companyCode), std::move(companyName), std::move(adminEmail),
                                std::move(adminPassword));
}

QCoro::Task<void> LicenseActionsController::updateDetails(qint64 id, QString companyName,
                                                          std::optional<QString> adminEmail)
{
    // The local pointer, not the member, carries the call, as in create().
    const auto repository = _repository;
    co_await repository->updateDetails(id, std::move(companyName), std::move(adminEmail));
}

QCoro::Task<void> LicenseActionsController::updateAdminPassword(QString companyCode, QString newPassword)
{
    const auto repository = _repository;
    co_await repository->updateAdminPassword(std::move(companyCode), std::move(newPassword));
}

QCoro::Task<void> LicenseActionsController::remove(qint64 id)
{
    const auto repository = _repository;
    co_await repository->remove(id);
}
