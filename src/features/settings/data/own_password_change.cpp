// The own password change and the technician's and client's steps.
#include "features/settings/data/own_password_change.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_sync_service_provider.h"
#include "core/company_lists/company_list_providers.h"
#include "core/database/app_database_provider.h"
#include "features/settings/domain/own_password_change_failure.h"

// The steps are taken by value on purpose: a step may be a lambda coroutine, whose captures live
// in the function object and not in its own frame. As parameters they stay alive here until each
// awaited step has ended.
QCoro::Task<void> changeOwnPassword(std::shared_ptr<CloudSyncService> cloudSync, OwnPasswordStep localStep,
                                    QString newPassword, OwnPasswordStep cloudStep,
                                    CredentialStorage credentials)
{
    // Must come before any write, as the later stages cannot be completed without the cloud and
    // nothing here rolls a local write back.
    const bool reachable = co_await cloudSync->canReachCloudAsCurrentUser();
    if (!reachable) {
        throw OwnPasswordChangeException(OwnPasswordChangeFailure::offline);
    }
    // An error raised here skips the cloud step, the new sign-in and the remembered credentials.
    co_await localStep();
    // Runs after the local write because the row-based steps below push what they read from the
    // database.
    co_await cloudStep();
    // This sign-in is the real test of the push: it uses the new password, so it tells whether the
    // cloud has taken it.
    const bool signedIn = co_await cloudSync->refreshSessionAfterPasswordChange(newPassword);
    if (!signedIn) {
        throw OwnPasswordChangeException(OwnPasswordChangeFailure::notYetOnCloud);
    }
    // Sign-in saves or clears them, so remembered credentials are this user's.
    const std::optional<SavedCredentials> remembered = co_await credentials.load();
    // When nothing is remembered, nothing is saved, so a password change does not switch
    // remembering on.
    if (remembered) {
        // Company code and e-mail are written back as loaded; only the password differs. It comes
        // last so that the remembered password changes only once the cloud has accepted the new
        // one.
        co_await credentials.save(remembered->companyCode, remembered->email, newPassword);
    }
}

QCoro::Task<void> changeOwnPassword(ProviderContainer &container, OwnPasswordStep localStep,
                                    QString newPassword, OwnPasswordStep cloudStep)
{
    // The container is read while the arguments are built, before the first wait; the running
    // change holds the service itself and does not go back to the container.
    QCoro::Task<void> change =
        changeOwnPassword(container.read(cloudSyncServiceProvider), std::move(localStep),
                          std::move(newPassword), std::move(cloudStep), CredentialStorage());
    co_await std::move(change);
}

namespace {

// The action of a role whose password lives in its own row: the row is read
// again just before each step, written back with the new password by
// `write` and pushed whole, password included, by `push`.
template <typename Row>
QCoro::Task<void> changeOwnPasswordOfRow(ProviderContainer &container,
                                         std::function<QCoro::Task<Row>()> readRow,
                                         std::function<QCoro::Task<void>(Row, QString)> write,
                                         std::function<QCoro::Task<bool>(Row)> push, QString newPassword)
{
    // The password is copied into the closure here. That copy must be made before newPassword is
    // moved into the call below, or the row would be written with a moved-from string.
    OwnPasswordStep local = [readRow, write, newPassword]() -> QCoro::Task<void> {
        Row row = co_await readRow();
        co_await write(std::move(row), newPassword);
    };
    // The second read picks up the row after the local write, including whatever the repository
    // changed besides the password.
    OwnPasswordStep cloud = [readRow, push]() -> QCoro::Task<void> {
        Row row = co_await readRow();
        // The bool from the push is not looked at. A push that did not get through shows up in the
        // sign-in that follows, which then ends in notYetOnCloud.
        co_await push(std::move(row));
    };
    QCoro::Task<void> change =
        changeOwnPassword(container.read(cloudSyncServiceProvider), std::move(local), std::move(newPassword),
                          std::move(cloud), CredentialStorage());
    co_await std::move(change);
}

} // namespace

QCoro::Task<void> changeTechnicianOwnPassword(ProviderContainer &container, qint64 technicianId,
                                              QString newPassword)
{
    // All three are fetched up front and captured by value in the closures, which run after waits
    // and so must own what they use.
    const std::shared_ptr<AppDatabase> database = container.read(appDatabaseProvider);
    const std::shared_ptr<TechnicianRepository> technicians = container.read(technicianRepositoryProvider);
    const std::shared_ptr<CloudSyncService> cloudSync = container.read(cloudSyncServiceProvider);
    std::function<QCoro::Task<Technician>()> readRow = [database, technicianId]() -> QCoro::Task<Technician> {
        const TechniciansTable t;
        // If the technician no longer exists, this fails in the local step, before anything is
        // written.
        co_return co_await database->select(t).where(t.id.equals(technicianId)).getSingle();
    };
    // Not a coroutine itself: it builds the request at once and hands back the repository's task,
    // so the row and password need not outlive the call.
    std::function<QCoro::Task<void>(Technician, QString)> write = [technicians](Technician row,
                                                                                QString password) {
        // Filled from the row just read, not from what the page was showing. Only loginPassword
        // departs from the row; a field added to the technician's editable data has to be
        // considered here as well.
        TechnicianRepository::UpdateRequest request;
        request.id = row.id;
        request.fullName = row.fullName;
        request.technicianCode = row.technicianCode;
        request.phoneNumber = row.phoneNumber;
        request.hireDate = row.hireDate;
        request.isActive = row.isActive;
        request.loginEmail = row.loginEmail;
        request.loginPassword = std::move(password);
        return technicians->update(std::move(request));
    };
    std::function<QCoro::Task<bool>(Technician)> push = [cloudSync](Technician row) {
        // The flag makes the password go with the row; without it the sign-in with the new
        // password would have nothing to match in the cloud.
        return cloudSync->pushTechnician(std::move(row), true);
    };
    QCoro::Task<void> change = changeOwnPasswordOfRow(container, std::move(readRow), std::move(write),
                                                      std::move(push), std::move(newPassword));
    co_await std::move(change);
}

QCoro::Task<void> changeClientOwnPassword(ProviderContainer &container, qint64 clientId, QString newPassword)
{
    // Same arrangement as for the technician: a reader, a writer and a pusher that own their
    // services, joined by changeOwnPasswordOfRow.
    const std::shared_ptr<AppDatabase> database = container.read(appDatabaseProvider);
    const std::shared_ptr<ClientRepository> clients = container.read(clientRepositoryProvider);
    const std::shared_ptr<CloudSyncService> cloudSync = container.read(cloudSyncServiceProvider);
    std::function<QCoro::Task<Client>()> readRow = [database, clientId]() -> QCoro::Task<Client> {
        const ClientsTable t;
        // Called twice in one change, once before the write and once before the push, so it must
        // query afresh and not cache the row.
        co_return co_await database->select(t).where(t.id.equals(clientId)).getSingle();
    };
    // The login e-mail is not given, so it stays as it is.
    std::function<QCoro::Task<void>(Client, QString)> write = [clients](Client row, QString password) {
        ClientRepository::UpdateRequest request;
        request.id = row.id;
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
        // The one value that does not come from the row; the fields above repeat what is stored.
        request.loginPassword = std::move(password);
        return clients->update(std::move(request));
    };
    std::function<QCoro::Task<bool>(Client)> push = [cloudSync](Client row) {
        // Here too the password is sent along, as the client signs in again with it right
        // afterwards.
        return cloudSync->pushClient(std::move(row), true);
    };
    QCoro::Task<void> change = changeOwnPasswordOfRow(container, std::move(readRow), std::move(write),
                                                      std::move(push), std::move(newPassword));
    // Errors from the check, the steps or the sign-in come out of this wait unchanged, so the page
    // sees the same failures for both roles.
    co_await std::move(change);
}
