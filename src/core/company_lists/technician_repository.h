// The company's field technicians: master data, the active flag (only active
// technicians may sign in and be assigned) and the app login (an e-mail and a
// password kept only as its hash). Interventions and vehicles name a
// technician by full name; renaming or deleting a technician leaves them as
// they are.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class TechnicianRepository {
public:
    struct CreateRequest {
        QString companyCode{};
        QString fullName{};
        QString technicianCode{};
        std::optional<QString> phoneNumber{};
        std::optional<QDateTime> hireDate{};
        bool isActive = true;
        std::optional<QString> loginEmail{};
        // The plain password; only its hash is stored and sent.
        std::optional<QString> loginPassword{};
    };

    // Every value is written as given (an e-mail of none removes the stored
    // one), except the password: none keeps the stored hash.
    struct UpdateRequest {
        qint64 id = 0;
        QString fullName{};
        QString technicianCode{};
        std::optional<QString> phoneNumber{};
        std::optional<QDateTime> hireDate{};
        bool isActive = true;
        std::optional<QString> loginEmail{};
        std::optional<QString> loginPassword{};
    };

    virtual ~TechnicianRepository() = default;

    // Returns the new technician's id.
    virtual QCoro::Task<qint64> create(CreateRequest request) = 0;
    virtual QCoro::Task<void> update(UpdateRequest request) = 0;
    // Writes only the active flag; the cloud row keeps its password hash.
    virtual QCoro::Task<void> setActive(qint64 id, bool active) = 0;
    virtual QCoro::Task<void> remove(qint64 id) = 0;
    // The company's technicians by full name; watchActive only the active ones.
    virtual Stream<QList<Technician>> watchAll(QString companyCode) = 0;
    virtual Stream<QList<Technician>> watchActive(QString companyCode) = 0;
};
