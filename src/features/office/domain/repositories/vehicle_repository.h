// The company's vehicles, each with the technician who drives it (by full
// name) and four expiry dates.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class VehicleRepository {
public:
    // The values of a vehicle; none stores NULL.
    struct VehicleValues {
        QString plate{};
        QString make{};
        QString model{};
        std::optional<QString> assignedTechnicianName{};
        std::optional<QDateTime> insuranceExpiresAt{};
        std::optional<QDateTime> inspectionExpiresAt{};
        std::optional<QDateTime> roadTaxExpiresAt{};
        std::optional<QDateTime> maintenanceExpiresAt{};
        std::optional<QString> notes{};
    };

    virtual ~VehicleRepository() = default;

    virtual QCoro::Task<void> create(QString companyCode, VehicleValues values) = 0;
    // Writes every value as given and sets updatedAt to now, also when nothing
    // else changed.
    virtual QCoro::Task<void> update(qint64 id, VehicleValues values) = 0;
    virtual QCoro::Task<void> remove(qint64 id) = 0;
    // The company's vehicles by plate (the database's plain text order).
    virtual Stream<QList<CompanyVehicle>> watchAll(QString companyCode) = 0;
};
