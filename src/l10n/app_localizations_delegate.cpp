// Language-code rules and catalogue lookup for a locale.
#include "l10n/generated/app_localizations.h"

#include <QHash>

namespace {

// The two-letter language subtags that the IANA registry deprecates in favour of
// another code. Only "mo" leads to a catalogue language; the others must not be
// mistaken for one either.
const QHash<QString, QString> &deprecatedLanguages()
{
    // Built on the first call and kept for the life of the process, so each later lookup only
    // reads it.
    static const QHash<QString, QString> map{
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return map;
}

// A free function because the exception's base class needs the finished text before m_locale
// exists. Both values go into one arg call, so a "%2" inside the locale is not taken for a
// placeholder.
QString unsupportedMessage(const QString &locale)
{
    return QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                          "The catalogue has the languages %2.")
        .arg(locale, AppLocalizations::supportedLocales().join(QStringLiteral(", ")));
}

} // namespace

UnsupportedLocaleError::UnsupportedLocaleError(const QString &locale)
    : std::runtime_error(unsupportedMessage(locale).toStdString()), m_locale(locale)
{
}

QString localeLanguageCode(const QString &locale)
{
    // The code ends at the first character that is not a letter: "pt_BR" stops at 2 and gives
    // "pt", "mo-MD" gives "mo" and then "ro". An empty locale gives an empty code.
    qsizetype end = 0;
    while (end < locale.size() && locale.at(end).isLetter())
        ++end;
    const QString language = locale.left(end).toLower();
    return deprecatedLanguages().value(language, language);
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString &locale)
{
    auto catalogue = createAppLocalizations(localeLanguageCode(locale));
    if (!catalogue)
        throw UnsupportedLocaleError(locale);
    return catalogue;
}

std::unique_ptr<AppLocalizations> localizationsFor(const QString &languageCode)
{
    return AppLocalizationsDelegate::load(languageCode);
}

bool AppLocalizationsDelegate::isSupported(const QString &locale)
{
    return AppLocalizations::supportedLocales().contains(localeLanguageCode(locale));
}

QString resolveAppLocale(const QString &chosen, const QStringList &devicePreferred)
{
    // A chosen locale replaces the device's list entirely: with "ja" chosen and "it" preferred by
    // the device, the result is the first supported locale, not "it".
    const QStringList candidates = chosen.isEmpty() ? devicePreferred : QStringList{chosen};
    for (const QString &locale : candidates) {
        if (AppLocalizationsDelegate::isSupported(locale))
            return localeLanguageCode(locale);
    }
    return AppLocalizations::supportedLocales().first();
}
