// The language providers.
#include "core/i18n/language_providers.h"

#include "platform/preferences.h"

#include <QLocale>

const Provider<std::shared_ptr<LanguageStorage>> languageStorageProvider(
    [](Ref) { return std::make_shared<LanguageStorage>(Preferences::instance(), &InstallerSetup::load); },
    {.name = "languageStorageProvider"});

const StateProvider<QStringList>
    devicePreferredLocalesProvider([](Ref) { return QLocale::system().uiLanguages(); },
                                   {.name = "devicePreferredLocalesProvider"});

std::optional<QString> deviceLocale(const QStringList &preferredLocales)
{
    return preferredLocales.isEmpty() ? std::nullopt : std::optional<QString>(preferredLocales.first());
}

const StateProvider<LanguagePreference, LanguageController>
    languageControllerProvider([](Ref) { return LanguagePreference{}; },
                               {.name = "languageControllerProvider"});

const Provider<AppLanguage> effectiveLanguageProvider(
    [](Ref ref) {
        const LanguagePreference preference = ref.watch(languageControllerProvider);
        if (preference.language) {
            return *preference.language;
        }
        return AppLanguage::resolve(deviceLocale(ref.watch(devicePreferredLocalesProvider)));
    },
    {.name = "effectiveLanguageProvider"});

const Provider<std::optional<QString>>
    appLocaleProvider([](Ref ref) { return ref.watch(languageControllerProvider).localeOverride(); },
                      {.name = "appLocaleProvider"});
