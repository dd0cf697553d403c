// The own password change and the technician's and client's steps.
#include "features/settings/data/own_password_change.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_sync_service_provider.h"
#include "core/company_lists/company_list_providers.h"
#include "core/database/app_database_provider.h"
#include "features/settings/domain/own_password_change_failure.h"

QCoro::Task<void> changeOwnPassword(std::shared_ptr<CloudSyncService> cloudSync, OwnPasswordStep localStep,
                                    QString newPassword, OwnPasswordStep cloudStep,
                                    CredentialStorage credentials)
{
    const bool reachable = co_await cloudSync->canReachCloudAsCurrentUser();
    if (!reachable) {
        throw OwnPasswordChangeException(OwnPasswordChangeFailure::offline);
    }
    co_await localStep();
    co_await cloudStep();
    const bool signedIn = co_await cloudSync->refreshSessionAfterPasswordChange(newPassword);
    if (!signedIn) {
        throw OwnPasswordChangeException(OwnPasswordChangeFailure::notYetOnCloud);
    }
    // Sign-in saves or clears them, so remembered credentials are this user's.
    const std::optional<SavedCredentials> remembered = co_await credentials.load();
    if (remembered) {
        co_await credentials.save(remembered->companyCode, remembered->email, newPassword);
    }
}

QCoro::Task<void> changeOwnPassword(ProviderContainer &container, OwnPasswordStep localStep,
                                    QString newPassword, OwnPasswordStep cloudStep)
{
    QCoro::Task<void> change =
        changeOwnPassword(container.read(cloudSyncServiceProvider), std::move(localStep),
                          std::move(newPassword), std::move(cloudStep), CredentialStorage());
    co_await std::move(change);
}

QCoro::Task<void> changeTechnicianOwnPassword(ProviderContainer &container, qint64 technicianId,
                                              QString newPassword)
{
    const std::shared_ptr<AppDatabase> database = container.read(appDatabaseProvider);
    const std::shared_ptr<TechnicianRepository> technicians = container.read(technicianRepositoryProvider);
    const std::shared_ptr<CloudSyncService> cloudSync = container.read(cloudSyncServiceProvider);
    const auto readRow = [database, technicianId]() -> QCoro::Task<Technician> {
        const TechniciansTable t;
        co_return co_await database->select(t).where(t.id.equals(technicianId)).getSingle();
    };
    OwnPasswordStep local = [readRow, technicians, technicianId, newPassword]() -> QCoro::Task<void> {
        const Technician row = co_await readRow();
        TechnicianRepository::UpdateRequest request;
        request.id = technicianId;
        request.fullName = row.fullName;
        request.technicianCode = row.technicianCode;
        request.phoneNumber = row.phoneNumber;
        request.hireDate = row.hireDate;
        request.isActive = row.isActive;
        request.loginEmail = row.loginEmail;
        request.loginPassword = newPassword;
        co_await technicians->update(std::move(request));
    };
    OwnPasswordStep cloud = [readRow, cloudSync]() -> QCoro::Task<void> {
        Technician row = co_await readRow();
        co_await cloudSync->pushTechnician(std::move(row), true);
    };
    QCoro::Task<void> change = changeOwnPassword(cloudSync, std::move(local), std::move(newPassword),
                                                 std::move(cloud), CredentialStorage());
    co_await std::move(change);
}

QCoro::Task<void> changeClientOwnPassword(ProviderContainer &container, qint64 clientId, QString newPassword)
{
    const std::shared_ptr<AppDatabase> database = container.read(appDatabaseProvider);
    const std::shared_ptr<ClientRepository> clients = container.read(clientRepositoryProvider);
    const std::shared_ptr<CloudSyncService> cloudSync = container.read(cloudSyncServiceProvider);
    const auto readRow = [database, clientId]() -> QCoro::Task<Client> {
        const ClientsTable t;
        co_return co_await database->select(t).where(t.id.equals(clientId)).getSingle();
    };
    OwnPasswordStep local = [readRow, clients, clientId, newPassword]() -> QCoro::Task<void> {
        const Client row = co_await readRow();
        ClientRepository::UpdateRequest request;
        request.id = clientId;
        request.name = row.name;
        request.address = row.address;
        request.city = row.city;
        request.province = row.province;
        request.latitude = row.latitude;
        request.longitude = row.longitude;
        request.phone = row.phone;
        request.contactName = row.contactName;
        request.contactPhone = row.contactPhone;
        request.qrCodeRequired = row.qrCodeRequired;
        request.noticeHours = row.noticeHours;
        request.notes = row.notes;
        request.loginPassword = newPassword;
        co_await clients->update(std::move(request));
    };
    OwnPasswordStep cloud = [readRow, cloudSync]() -> QCoro::Task<void> {
        Client row = co_await readRow();
        co_await cloudSync->pushClient(std::move(row), true);
    };
    QCoro::Task<void> change = changeOwnPassword(cloudSync, std::move(local), std::move(newPassword),
                                                 std::move(cloud), CredentialStorage());
    co_await std::move(change);
}
