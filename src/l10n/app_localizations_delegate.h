// How a locale finds its catalogue: the language-code rules, the lookup, the
// delegate through which the views load a catalogue, and the resolution of the
// locale the views show. The catalogue classes themselves are generated.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

class AppLocalizations;

// Raised when a catalogue is asked for a language it does not have. Callers of the
// program pass one of the nine languages, so this is a programming error.
class UnsupportedLocaleError : public std::runtime_error {
public:
    explicit UnsupportedLocaleError(const QString &locale);
    const QString &locale() const { return m_locale; }

private:
    QString m_locale;
};

// The language code of a locale written "pt_BR", "de-CH", "it" and the like: the
// language subtag in lower case, a deprecated code replaced by its current one
// ("mo" becomes "ro", "iw" becomes "he"). Script and country play no part.
QString localeLanguageCode(const QString &locale);

// A new catalogue of the locale's language; throws UnsupportedLocaleError when the
// language is none of the nine. Each call creates a catalogue of its own.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString &locale);

// The catalogue of a language for texts built outside the views (report PDF,
// invoices, sample data): what the delegate loads for the language-only locale.
std::unique_ptr<AppLocalizations> localizationsFor(const QString &languageCode);

// The delegate of the views. Loading is synchronous, so a new language shows its
// texts in the very frame in which the locale changes.
class AppLocalizationsDelegate {
public:
    static bool isSupported(const QString &locale);
    static std::unique_ptr<AppLocalizations> load(const QString &locale)
    {
        return lookupAppLocalizations(locale);
    }
    // A rebuilt view never reloads the catalogue of the same locale.
    static bool shouldReload() { return false; }
};

// The supported locale the views show: for a chosen locale, or with none chosen
// (empty) for the device's preferred locales in order, the first whose language has
// a catalogue; when none has, the first supported locale, German.
QString resolveAppLocale(const QString &chosen, const QStringList &devicePreferred);
