// The company's clients: master data, the portal login of each client (an
// e-mail and a password kept only as its hash) and the language the client
// receives documents and messages in.
//
// Every write changes the local row first and completes then; the push of the
// changed row to the cloud goes on without the caller. Database errors reach
// the caller through the task; push failures never do (the sync queues them).
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class ClientRepository {
public:
    // The values of a new client besides its company, name and notes. Absent
    // texts and coordinates are stored as NULL.
    struct CreateRequest {
        std::optional<QString> address{};
        std::optional<QString> city{};
        std::optional<QString> province{};
        std::optional<QString> phone{};
        std::optional<QString> contactName{};
        std::optional<QString> contactPhone{};
        std::optional<QString> loginEmail{};
        // The plain password; only its hash is stored and sent.
        std::optional<QString> loginPassword{};
        std::optional<double> latitude{};
        std::optional<double> longitude{};
        qint64 noticeHours = 24;
        bool qrCodeRequired = false;
    };

    // Every master-data value is written as given (none clears it). The login
    // is changed only by what is given: none for the e-mail keeps the stored
    // one, none for the password keeps the stored hash.
    struct UpdateRequest {
        qint64 id = 0;
        QString name{};
        std::optional<QString> address{};
        std::optional<QString> city{};
        std::optional<QString> province{};
        std::optional<QString> phone{};
        std::optional<QString> contactName{};
        std::optional<QString> contactPhone{};
        std::optional<QString> notes{};
        std::optional<double> latitude{};
        std::optional<double> longitude{};
        qint64 noticeHours = 24;
        bool qrCodeRequired = false;
        std::optional<QString> loginEmail{};
        std::optional<QString> loginPassword{};
    };

    virtual ~ClientRepository() = default;

    // Returns the new client's id. The client has no language yet.
    virtual QCoro::Task<qint64> create(QString companyCode, QString name, std::optional<QString> notes,
                                       CreateRequest request) = 0;
    virtual QCoro::Task<void> update(UpdateRequest request) = 0;
    // A language code, or none to clear it.
    virtual QCoro::Task<void> setLanguage(qint64 id, std::optional<QString> languageCode) = 0;
    // Deletes the client, its contracted stations and its documents (rows,
    // queued transfers, stored objects and local copies), here and in the
    // cloud.
    // The client's interventions keep their own copy of its name and address.
    virtual QCoro::Task<void> remove(qint64 id) = 0;
    // The company's clients by name (the database's plain text order).
    virtual Stream<QList<Client>> watchAll(QString companyCode) = 0;
};
