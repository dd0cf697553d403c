// Reading and writing the language preferences.
#include "core/i18n/language_storage.h"

#include <QDebug>

LanguageStorage::LanguageStorage(Preferences &preferences, InstallerSetupSource installerSetup)
    : m_preferences(preferences), m_installerSetup(std::move(installerSetup))
{
}

QCoro::Task<LanguagePreference> LanguageStorage::load(UserScope scope)
{
    co_return decode(scope.key(kLanguageKey));
}

QCoro::Task<LanguagePreference> LanguageStorage::loadLastUsed()
{
    // Anything but a stored true leads into the seeding, so a flag that was never written counts
    // as not yet applied.
    if (m_preferences.getBool(kInstallerAppliedKey) != true) {
        const std::optional<InstallerSetup> setup = co_await m_installerSetup();
        // The flag is set whatever the setup held, so an installation without a usable language
        // does not ask for it again on later calls.
        m_preferences.setBool(kInstallerAppliedKey, true);
        // Kept as written in the file ("ro-RO"); decoding reads the language
        // part. A language the device already remembers is never replaced.
        if (setup && setup->language && AppLanguage::byCode(*setup->language) &&
            !m_preferences.getString(kLastUsedKey)) {
            // The last-used key is tested after the wait, so a choice saved while the setup was
            // being read is kept.
            m_preferences.setString(kLastUsedKey, *setup->language);
        }
    }
    co_return decode(kLastUsedKey);
}

void LanguageStorage::save(const UserScope &scope, const LanguagePreference &preference)
{
    const QString key = scope.key(kLanguageKey);
    if (preference.language) {
        m_preferences.setString(key, preference.language->code());
    } else {
        m_preferences.remove(key);
    }
    // Needed for clearing too: LanguageController::reload falls back to the last-used choice when
    // the user has none, so a leftover there would bring the old language back.
    saveLastUsed(preference);
}

void LanguageStorage::saveLastUsed(const LanguagePreference &preference)
{
    if (preference.language) {
        m_preferences.setString(kLastUsedKey, preference.language->code());
    } else {
        m_preferences.remove(kLastUsedKey);
    }
}

LanguagePreference LanguageStorage::decode(const QString &key) const
{
    const QString code = m_preferences.getString(key).value_or(QString());
    if (code.isEmpty()) {
        return {};
    }
    const std::optional<AppLanguage> language = AppLanguage::byCode(code);
    // A code that byCode does not know ends as no choice, just like an absent one; the stored text
    // itself stays untouched.
    if (!language) {
        qDebug().noquote()
            << QStringLiteral("[i18n] lingua salvata \"%1\" non più disponibile: si segue il dispositivo.")
                   .arg(code);
    }
    return {language};
}
