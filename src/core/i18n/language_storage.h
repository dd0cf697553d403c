// Where language choices are kept: one preference per user scope
// ("ui_language__<scope>") and the device's last-used language
// ("ui_language__last_used"), which applies while nobody is signed in. On the
// first start the installer's setup file may seed the last-used language, once
// per installation ("ui_language__installer_applied").
#pragma once

#include "core/i18n/installer_setup.h"
#include "core/i18n/language_preference.h"
#include "core/session/user_scope.h"
#include "platform/preferences.h"

#include <functional>

class LanguageStorage {
public:
    using InstallerSetupSource = std::function<QCoro::Task<std::optional<InstallerSetup>>()>;

    inline static const QString kLanguageKey = QStringLiteral("ui_language");
    inline static const QString kLastUsedKey = QStringLiteral("ui_language__last_used");
    inline static const QString kInstallerAppliedKey = QStringLiteral("ui_language__installer_applied");

    // `preferences` must outlive the storage; `installerSetup` gives the setup
    // file's defaults (InstallerSetup::load in the program).
    LanguageStorage(Preferences &preferences, InstallerSetupSource installerSetup);

    // The choice of one user.
    QCoro::Task<LanguagePreference> load(UserScope scope);
    // The device's last-used choice, after seeding it from the setup file on
    // the first call of the installation.
    QCoro::Task<LanguagePreference> loadLastUsed();
    // Stores a user's choice, also as the last-used one; no choice removes
    // both.
    void save(const UserScope &scope, const LanguagePreference &preference);
    void saveLastUsed(const LanguagePreference &preference);

private:
    LanguagePreference decode(const QString &key) const;

    Preferences &m_preferences;
    InstallerSetupSource m_installerSetup;
};
