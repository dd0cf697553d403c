/*
 * Writes a client's row locally first and then starts its push to the cloud, which no caller waits
 * for. create and update share masterDataOf for the plain columns and hashedLoginPassword for the
 * login, then hand the row's id to _pushToCloud, which also serves setLanguage. remove works from
 * the outside in: documents, then stations and the client row in one transaction, then the cloud
 * deletes. The operations that wait on the database are coroutines that hold the repository
 * through a local shared pointer until they end.
 */
#include "core/company_lists/client_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/company_lists/login_password.h"
#include "core/database/app_database.h"

namespace {

// The master data that create and update both write as given (none writes
// NULL).
template <typename Request> ClientsCompanion masterDataOf(const Request &request)
{
    // A template because the two request types are unrelated and share only their field names.
    // Name, notes, company and login are left unset here, so each caller decides whether to write
    // them.
    ClientsCompanion values;
    values.address = request.address;
    values.city = request.city;
    values.province = request.province;
    values.latitude = request.latitude;
    values.longitude = request.longitude;
    values.phone = request.phone;
    values.contactName = request.contactName;
    values.contactPhone = request.contactPhone;
    values.qrCodeRequired = request.qrCodeRequired;
    values.noticeHours = request.noticeHours;
    return values;
}

} // namespace

ClientRepositoryImpl::ClientRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                           std::shared_ptr<CloudSyncService> cloudSync,
                                           std::shared_ptr<ClientDocumentRepository> documents)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync)), _documents(std::move(documents))
{
}

QCoro::Task<qint64> ClientRepositoryImpl::create(QString companyCode, QString name,
                                                 std::optional<QString> notes, CreateRequest request)
{
    // Keeps the repository, and with it _database and _cloudSync, alive across the awaits below,
    // even if the caller lets go of its pointer meanwhile.
    const auto self = shared_from_this();
    const std::optional<QString> passwordHash = co_await hashedLoginPassword(request.loginPassword);
    ClientsCompanion values = masterDataOf(request);
    values.companyCode = companyCode;
    values.name = name;
    values.notes = notes;
    values.loginEmail = request.loginEmail;
    values.loginPassword = passwordHash;
    const qint64 id = co_await _database->insert(values);
    // The default arguments fit a new row: the password hash goes along and no changed columns are
    // named.
    _pushToCloud(id);
    co_return id;
}

QCoro::Task<void> ClientRepositoryImpl::update(UpdateRequest request)
{
    const auto self = shared_from_this();
    const std::optional<QString> passwordHash = co_await hashedLoginPassword(request.loginPassword);
    ClientsCompanion values = masterDataOf(request);
    values.name = request.name;
    values.notes = request.notes;
    // An absent e-mail leaves the column unset, so the stored one stays. An empty text still
    // counts as given and is written.
    if (request.loginEmail) {
        values.loginEmail = request.loginEmail;
    }
    if (passwordHash) {
        values.loginPassword = passwordHash;
    }
    const ClientsTable t;
    co_await _database->update(values, t.id.equals(request.id));
    // With a new password the hash travels too; with none or an empty one passwordHash is empty
    // and the flag is false.
    _pushToCloud(request.id, passwordHash.has_value(), changedColumnsOf(values));
}

QCoro::Task<void> ClientRepositoryImpl::setLanguage(qint64 id, std::optional<QString> languageCode)
{
    const auto self = shared_from_this();
    ClientsCompanion values;
    // Assigning none still sets the column, to NULL, which is how the language is cleared.
    values.language = languageCode;
    const ClientsTable t;
    co_await _database->update(values, t.id.equals(id));
    _pushToCloud(id, false, changedColumnsOf(values));
}

QCoro::Task<void> ClientRepositoryImpl::remove(qint64 id)
{
    const auto self = shared_from_this();
    const ClientsTable clients;
    // Read before anything is deleted, because the cloud delete at the end needs the row's company
    // code. An unknown id ends here with nothing changed.
    const std::optional<Client> client =
        co_await _database->select(clients).where(clients.id.equals(id)).getSingleOrNull();
    if (!client) {
        co_return;
    }
    // The documents go first through their own deletion, which takes their
    // files along (cached file, upload copy, stored object).
    const ClientDocumentsTable documents;
    if (_documents) {
        const QList<ClientDocument> owned =
            co_await _database->select(documents).where(documents.clientId.equals(id)).get();
        // Removed one after another and awaited: an error leaves through this loop before the
        // transaction starts, so the client row and its stations are still there.
        for (const ClientDocument &document : owned) {
            co_await _documents->remove(document.id);
        }
    }
    // The stations (and documents, without a document repository) belong to
    // the client (the declared cascade, which the database does not
    // enforce): they go with it, in the same transaction.
    struct Owned {
        QList<ClientContractStation> stations;
        QList<ClientDocument> documents;
    };
    // A lambda coroutine reads its captures from the lambda object, not from its own frame. As a
    // named local the object lives in this coroutine's frame until the deletion has been awaited.
    const auto deleteLocally = [id](DatabaseOps &tx) -> QCoro::Task<Owned> {
        const ClientsTable clients;
        const ClientContractStationsTable stations;
        const ClientDocumentsTable documents;
        Owned owned;
        // Both lists are read before the rows go, since the cloud deletes need each row's id and
        // company code afterwards.
        owned.stations = co_await tx.select(stations).where(stations.clientId.equals(id)).get();
        owned.documents = co_await tx.select(documents).where(documents.clientId.equals(id)).get();
        co_await tx.deleteWhere(stations, stations.clientId.equals(id));
        co_await tx.deleteWhere(documents, documents.clientId.equals(id));
        co_await tx.deleteWhere(clients, clients.id.equals(id));
        co_return owned;
    };
    QCoro::Task<Owned> deletion = _database->transaction(deleteLocally);
    // A failed transaction throws here, so no cloud delete starts for rows that are still stored
    // locally.
    const Owned deleted = co_await std::move(deletion);
    for (const ClientContractStation &station : deleted.stations) {
        office_sync::startCloudDelete(_cloudSync, _database, station.companyCode, station.id,
                                      QStringLiteral("client_contract_stations"));
    }
    for (const ClientDocument &document : deleted.documents) {
        office_sync::startCloudDelete(_cloudSync, _database, document.companyCode, document.id,
                                      QStringLiteral("client_documents"));
    }
    office_sync::startCloudDelete(_cloudSync, _database, client->companyCode, id, QStringLiteral("clients"));
}

Stream<QList<Client>> ClientRepositoryImpl::watchAll(QString companyCode)
{
    const ClientsTable t;
    auto query = _database->select(t);
    query.where(t.companyCode.equals(companyCode)).orderBy({t.name.asc()});
    return query.watch();
}

void ClientRepositoryImpl::_pushToCloud(qint64 id, bool includePassword, ChangedColumns changed)
{
    // The callback captures the service instead of this, because the push may still run after the
    // repository is gone.
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    office_sync::startPush<ClientsTable>(_database, id, [cloud, includePassword, changed](Client row) {
        return cloud->pushClient(std::move(row), includePassword, changed);
    });
}
