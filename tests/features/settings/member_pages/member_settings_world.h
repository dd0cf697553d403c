// One device for the tests of the technician's and the client's settings
// pages: the program's providers over a scratch application folder (the
// cloud out of reach), the views' catalogue bound to the language choice, a
// technician and a client row that a test adds, changes or deletes, and the
// session of either.
#pragma once

#include "core/cloud/backend_client_setup.h"
#include "core/database/app_database_provider.h"
#include "core/i18n/language_providers.h"
#include "core/i18n/localizer_binding.h"
#include "core/session/session_providers.h"
#include "core/update/app_update_provider.h"
#include "core/utils/password_hash.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/fake_preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <memory>

class MemberSettingsWorld {
public:
    static inline const QString kCompany = QStringLiteral("ACME");
    static constexpr qint64 kTechnicianId = 501;
    static constexpr qint64 kClientId = 601;

    explicit MemberSettingsWorld(const QString &language = QStringLiteral("it"))
    {
        static int worldNumber = 0;
        m_previousName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("vantoro_member_settings_%1_%2")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(++worldNumber));
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(AppDatabase::defaultPath());
        preferences.setBool(LanguageStorage::kInstallerAppliedKey, true);
        awaitTask(initializeBackendClient(*container, QUrl(QStringLiteral("http://127.0.0.1:1")),
                                          QStringLiteral("key"), store));
        container->notifier(devicePreferredLocalesProvider).setState({language + QStringLiteral("-IT")});
        AppUpdateConfig config;
        config.runningBuild = 8;
        container->notifier(appUpdateConfigProvider).setState(config);
        binding = std::make_unique<LocalizerBinding>(*container, localizer);
    }
    ~MemberSettingsWorld()
    {
        binding.reset();
        container.reset();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
    }
    MemberSettingsWorld(const MemberSettingsWorld &) = delete;
    MemberSettingsWorld &operator=(const MemberSettingsWorld &) = delete;

    std::shared_ptr<AppDatabase> database() { return container->read(appDatabaseProvider); }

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

    FakePreferences preferences;
    FakeCredentialStore store;
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>();
    Localizer localizer;
    std::unique_ptr<LocalizerBinding> binding;

private:
    QString m_previousName;
};
