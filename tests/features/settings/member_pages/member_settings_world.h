// One device for the tests of the technician's and the client's settings
// pages (the cloud out of reach): a technician and a client row that a test
// adds, changes or deletes, and the session of either.
#pragma once

#include "../settings_device_world.h"

#include "core/session/session_providers.h"
#include "core/utils/password_hash.h"

class MemberSettingsWorld : public SettingsDeviceWorld {
public:
    static inline const QString kCompany = QStringLiteral("ACME");
    static constexpr qint64 kTechnicianId = 501;
    static constexpr qint64 kClientId = 601;

    explicit MemberSettingsWorld(const QString &language = QStringLiteral("it"))
        : SettingsDeviceWorld(QStringLiteral("vantoro_member_settings"), language)
    {
    }

    // The row with the hash of `password`, or without a stored password.
    void addTechnician(qint64 id, std::optional<QString> password)
    {
        TechniciansCompanion::InsertOptions options;
        options.id = id;
        options.companyCode = kCompany;
        options.loginEmail = std::optional<QString>(QStringLiteral("tecnico%1@acme.test").arg(id));
        if (password) {
            options.loginPassword = std::optional<QString>(PasswordHash::hash(*password));
        }
        awaitTask(database()->insert(TechniciansCompanion::insert(QStringLiteral("Luca Verdi"),
                                                                  QStringLiteral("T%1").arg(id), options)));
    }
    void addClient(qint64 id, std::optional<QString> password)
    {
        ClientsCompanion::InsertOptions options;
        options.id = id;
        options.companyCode = kCompany;
        options.loginEmail = std::optional<QString>(QStringLiteral("cliente%1@acme.test").arg(id));
        if (password) {
            options.loginPassword = std::optional<QString>(PasswordHash::hash(*password));
        }
        awaitTask(database()->insert(ClientsCompanion::insert(QStringLiteral("Bar Rossi"), options)));
    }
    // A pull that brings a new password for the technician.
    void setTechnicianPassword(qint64 id, const QString &password)
    {
        TechniciansCompanion changed;
        changed.loginPassword = std::optional<QString>(PasswordHash::hash(password));
        const TechniciansTable t;
        awaitTask(database()->update(changed, t.id.equals(id)));
    }
    // The office deleted the technician, and the pull brought it.
    void deleteTechnician(qint64 id)
    {
        const TechniciansTable t;
        awaitTask(database()->deleteWhere(t, t.id.equals(id)));
    }

    void signInTechnician(std::optional<qint64> id)
    {
        AppSession session;
        session.role = AppRole::technician;
        session.companyCode = kCompany;
        session.displayName = QStringLiteral("Luca Verdi");
        session.technicianId = id;
        container->notifier(sessionProvider).setState(session);
    }
    void signInClient(qint64 id)
    {
        AppSession session;
        session.role = AppRole::client;
        session.companyCode = kCompany;
        session.displayName = QStringLiteral("Bar Rossi");
        session.clientId = id;
        container->notifier(sessionProvider).setState(session);
    }
};
