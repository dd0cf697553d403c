// Manual loads and discharges of stock made in the office's warehouse screen.
// Discharges made during interventions are written by the field-work
// repositories into the same tables.
#pragma once

#include "core/i18n/label_enums.h"

#include <QCoro/QCoroTask>
#include <QString>

class WarehouseMovementRepository {
public:
    virtual ~WarehouseMovementRepository() = default;

    // Adds (load) or subtracts (discharge) the quantity from the company's
    // stock row of the article, when there is one (a discharge may take it
    // below 0), and records the movement with the signed quantity and the
    // reason "Carico: <reasonText>" or "Scarico: <reasonText>", both in one
    // transaction. A quantity that is not a finite number above 0 is refused
    // with std::invalid_argument and nothing is written.
    virtual QCoro::Task<void> recordManualMovement(QString articleCode, QString companyCode,
                                                   WarehouseMovementDirection direction, QString reasonText,
                                                   double quantity) = 0;
};
