// The language providers.
#include "core/i18n/language_providers.h"

#include "platform/preferences.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

// InstallerSetup::load is passed as a function and not called here, so the setup file is read only
// when the storage asks for it.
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

std::optional<QString> localeCountryCode(const std::optional<QString> &locale)
{
    if (!locale) {
        return std::nullopt;
    }
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    // Empty parts are dropped, so a doubled or trailing separator does not shift the positions
    // tested below.
    const QStringList parts = locale->trimmed().split(separators, Qt::SkipEmptyParts);
    // After the language: an optional four-letter script, then the region.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = parts.at(i);
        // Four characters count as a script only directly after the language: "sr-Latn-RS" skips
        // "Latn" and reads "RS". In any later position such a part fails the next test and gives
        // none.
        if (part.size() == 4 && i == 1) {
            continue;
        }
        // The first part after the language and script decides alone, so "es-419" gives none and
        // nothing behind "419" is tried.
        if (part.size() != 2 || !part.at(0).isLetter() || !part.at(1).isLetter()) {
            return std::nullopt;
        }
        static const QHash<QString, QString> withdrawn{
            {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
            {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
            {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
        };
        const QString code = part.toUpper();
        // The code is its own default, so only withdrawn ones change: "pt-tp" becomes "TP" and
        // then "TL", while "de_at" simply becomes "AT".
        return withdrawn.value(code, code);
    }
    // Reached when no part is left to test, as for "de", "sr-Latn" or an empty name.
    return std::nullopt;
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
        // The device's locales are watched only on this path, where no choice hides them; an empty
        // list reaches resolve() as no locale.
        return AppLanguage::resolve(deviceLocale(ref.watch(devicePreferredLocalesProvider)));
    },
    {.name = "effectiveLanguageProvider"});

const Provider<std::optional<QString>>
    appLocaleProvider([](Ref ref) { return ref.watch(languageControllerProvider).localeOverride(); },
                      {.name = "appLocaleProvider"});
