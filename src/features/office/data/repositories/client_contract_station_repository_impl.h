// ClientContractStationRepository over the local database and the cloud sync.
// Create through std::make_shared: a running operation keeps the repository
// alive.
#pragma once

#include "features/office/domain/repositories/client_contract_station_repository.h"

#include <memory>

class AppDatabase;
class CloudSyncService;

class ClientContractStationRepositoryImpl
    : public ClientContractStationRepository,
      public std::enable_shared_from_this<ClientContractStationRepositoryImpl> {
public:
    ClientContractStationRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                        std::shared_ptr<CloudSyncService> cloudSync);

    QCoro::Task<void> generateRange(QString companyCode, qint64 clientId, QString articleCode, QString prefix,
                                    int first, int last, StationLabel label) override;
    QCoro::Task<void> resetQrCode(qint64 id) override;
    QCoro::Task<void> remove(qint64 id) override;
    Stream<QList<ClientContractStation>> watchForClient(qint64 clientId) override;

    // prefix followed by number, padded with "0" to at least two digits.
    static QString stationCode(const QString &prefix, int number);

private:
    void _pushToCloud(qint64 id);

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<CloudSyncService> _cloudSync;
};
