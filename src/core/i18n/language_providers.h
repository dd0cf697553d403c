// The providers of the language choice: the storage, the device's preferred
// locales, the controller with its choice, the effective language of texts
// produced outside the views, and the locale the views are told to use.
#pragma once

#include "core/i18n/language_controller.h"
#include "core/providers/providers.h"

#include <QStringList>

#include <memory>

// The language storage over the process-wide preferences and the installer's
// setup file.
extern const Provider<std::shared_ptr<LanguageStorage>> languageStorageProvider;

// The platform's preferred locales, best first ("de-AT", "en-US", ...). The
// program starts from the system's list; tests set their own.
extern const StateProvider<QStringList> devicePreferredLocalesProvider;

// The first of the preferred locales, or none when the list is empty.
std::optional<QString> deviceLocale(const QStringList &preferredLocales);

// The country of a locale name ("de-AT", "de_AT", "sr-Latn-RS") in its
// current form, upper case: the withdrawn codes BU, DD, FX, TP, YD and ZR
// read as MM, DE, FR, TL, YE and CD. None without a locale or without a
// two-letter country in it.
std::optional<QString> localeCountryCode(const std::optional<QString> &locale);

// The one LanguageController of the process and its choice.
extern const StateProvider<LanguagePreference, LanguageController> languageControllerProvider;

// The chosen language, else the device's language when it is one of the nine,
// else Italian: the language of documents and other texts built outside the
// views.
extern const Provider<AppLanguage> effectiveLanguageProvider;

// The locale the views are given: the chosen language's locale, or none to
// let them follow the device (see resolveAppLocale).
extern const Provider<std::optional<QString>> appLocaleProvider;
