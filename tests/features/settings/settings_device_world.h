// One device for the settings pages' and cards' tests: the program's
// providers over a scratch application folder (the cloud out of reach, at an
// address nothing answers), the running build 8 without an offered update,
// and the views' catalogue bound to the device's language choice.
#pragma once

#include "core/cloud/backend_client_setup.h"
#include "core/database/app_database_provider.h"
#include "core/i18n/language_providers.h"
#include "core/i18n/localizer_binding.h"
#include "core/update/app_update_provider.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/fake_preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <memory>

class SettingsDeviceWorld {
public:
    // `name`: the start of the scratch application's name.
    SettingsDeviceWorld(const QString &name, const QString &language)
    {
        static int worldNumber = 0;
        m_previousName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(
            QStringLiteral("%1_%2_%3").arg(name).arg(QCoreApplication::applicationPid()).arg(++worldNumber));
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
    ~SettingsDeviceWorld()
    {
        binding.reset();
        container.reset();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
    }
    SettingsDeviceWorld(const SettingsDeviceWorld &) = delete;
    SettingsDeviceWorld &operator=(const SettingsDeviceWorld &) = delete;

    std::shared_ptr<AppDatabase> database() { return container->read(appDatabaseProvider); }

    FakePreferences preferences;
    FakeCredentialStore store;
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>();
    Localizer localizer;
    std::unique_ptr<LocalizerBinding> binding;

private:
    QString m_previousName;
};
