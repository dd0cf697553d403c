/*
 * Keeps a client's numbered stations in the local database and passes each change on to the cloud.
 * Generation and the QR reset write locally first, then start a push by row id without awaiting
 * it, so a finished task says nothing about the cloud. The watched list reads the local table
 * alone.
 */
#include "features/office/data/repositories/client_contract_station_repository_impl.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_write_steps.h"
#include "core/database/app_database.h"

#include <QSet>

#include <stdexcept>

ClientContractStationRepositoryImpl::ClientContractStationRepositoryImpl(
    std::shared_ptr<AppDatabase> database, std::shared_ptr<CloudSyncService> cloudSync)
    : _database(std::move(database)), _cloudSync(std::move(cloudSync))
{
}

QString ClientContractStationRepositoryImpl::stationCode(const QString &prefix, int number)
{
    return prefix + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QCoro::Task<void> ClientContractStationRepositoryImpl::generateRange(QString companyCode, qint64 clientId,
                                                                     QString articleCode, QString prefix,
                                                                     int first, int last, StationLabel label)
{
    // Holds the repository across every suspension below, since the members are used again after
    // each one.
    const auto self = shared_from_this();
    // A mistyped bound (1 to 10000 for 1 to 100) would otherwise write
    // thousands of stations one by one.
    const qint64 count = qint64(last) - qint64(first) + 1;
    // Counted in 64 bits, so extreme bounds cannot overflow. Reversed bounds give zero or less,
    // pass this check and insert nothing.
    if (count > kMaxRangeSize) {
        throw std::invalid_argument(QStringLiteral("a station range covers at most %1 numbers, not %2")
                                        .arg(kMaxRangeSize)
                                        .arg(count)
                                        .toStdString());
    }

    const ArticleCatalogItemsTable articles;
    const std::optional<ArticleCatalogItem> article =
        co_await _database->select(articles)
            .where(articles.companyCode.equals(companyCode) && articles.code.equals(articleCode))
            .getSingleOrNull();
    // An article without a target activity type ends here too, because an empty optional differs
    // from both values; the dereference below relies on that. The caller gets no error, just no
    // new stations.
    if (!article || (article->targetActivityType != TechnicianActivityType::derattizzazione &&
                     article->targetActivityType != TechnicianActivityType::monitoraggio)) {
        co_return;
    }
    const TechnicianActivityType activityType = *article->targetActivityType;

    const ClientContractStationsTable stations;
    // Not filtered by article: a code made for another article of the same activity type counts as
    // taken for this client.
    const QList<ClientContractStation> existing =
        co_await _database->select(stations)
            .where(stations.clientId.equals(clientId) && stations.activityType.equals(activityType))
            .get();
    QSet<QString> present;
    for (const ClientContractStation &station : existing) {
        present.insert(station.stationCode);
    }

    // A 64-bit counter still ends when last is the largest int. With 1 to 3 requested and 02
    // present, 01 and 03 are inserted. Each insert stands alone, so after a failure the earlier
    // stations remain and a repeated call fills in the rest.
    for (qint64 number = first; number <= last; ++number) {
        const QString code = stationCode(prefix, int(number));
        if (present.contains(code)) {
            continue;
        }
        ClientContractStationsCompanion::InsertOptions values;
        values.companyCode = companyCode;
        values.articleCode = std::optional<QString>(articleCode);
        values.qrCodeValue = std::optional<QString>();
        const qint64 id = co_await _database->insert(
            ClientContractStationsCompanion::insert(clientId, activityType, code, label(code), values));
        _pushToCloud(id);
    }
}

QCoro::Task<void> ClientContractStationRepositoryImpl::resetQrCode(qint64 id)
{
    const auto self = shared_from_this();
    ClientContractStationsCompanion values;
    // Assigning an empty optional clears the column; fields left unassigned keep their stored
    // values.
    values.qrCodeValue = std::optional<QString>();
    const ClientContractStationsTable t;
    co_await _database->update(values, t.id.equals(id));
    _pushToCloud(id);
}

QCoro::Task<void> ClientContractStationRepositoryImpl::remove(qint64 id)
{
    const auto self = shared_from_this();
    co_await office_sync::deleteRowEverywhere<ClientContractStationsTable>(_database, _cloudSync, id);
}

Stream<QList<ClientContractStation>> ClientContractStationRepositoryImpl::watchForClient(qint64 clientId)
{
    const ClientContractStationsTable t;
    auto query = _database->select(t);
    query.where(t.clientId.equals(clientId)).orderBy({t.activityType.asc(), t.stationCode.asc()});
    return query.watch();
}

void ClientContractStationRepositoryImpl::_pushToCloud(qint64 id)
{
    // The callback captures the service instead of this, so it does not depend on the repository's
    // lifetime.
    const std::shared_ptr<CloudSyncService> cloud = _cloudSync;
    office_sync::startPush<ClientContractStationsTable>(_database, id, [cloud](ClientContractStation row) {
        return cloud->pushClientContractStation(std::move(row));
    });
}
