// The bait and monitoring stations contracted at a client's site: generated
// in numbered ranges, their enrolled QR code cleared on request, deleted one
// by one. A station's code is the range's prefix and its number, padded with
// "0" to at least two digits (T01, T15, T100).
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>

class ClientContractStationRepository {
public:
    // The label a new station gets, from its code.
    using StationLabel = std::function<QString(const QString &stationCode)>;

    // The most numbers one generateRange may cover.
    static constexpr qint64 kMaxRangeSize = 1000;

    virtual ~ClientContractStationRepository() = default;

    // Adds the stations prefix+first ... prefix+last of the article's activity
    // (rodent control or monitoring) that the client does not have yet, in
    // ascending order. An unknown article, or one of another activity, adds
    // nothing; first > last adds nothing. A range of more than kMaxRangeSize
    // numbers is refused with std::invalid_argument before anything is
    // written.
    virtual QCoro::Task<void> generateRange(QString companyCode, qint64 clientId, QString articleCode,
                                            QString prefix, int first, int last, StationLabel label) = 0;
    // Clears the station's enrolled QR code (nothing else), so that the next
    // scan enrols a new one.
    virtual QCoro::Task<void> resetQrCode(qint64 id) = 0;
    virtual QCoro::Task<void> remove(qint64 id) = 0;
    // The client's stations by activity type name, then by code as text.
    virtual Stream<QList<ClientContractStation>> watchForClient(qint64 clientId) = 0;
};
