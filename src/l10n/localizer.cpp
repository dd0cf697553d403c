// Holds the views' catalogue and swaps it when the locale changes.
#include "l10n/localizer.h"

#include <QLocale>

Localizer::Localizer(QObject *parent) : QObject(parent), m_devicePreferred(QLocale::system().uiLanguages())
{
    apply();
}

void Localizer::setLocale(const QString &locale)
{
    m_chosen = locale;
    apply();
}

void Localizer::setDevicePreferredLocales(const QStringList &locales)
{
    m_devicePreferred = locales;
    apply();
}

void Localizer::apply()
{
    const QString language = resolveAppLocale(m_chosen, m_devicePreferred);
    if (m_texts && m_texts->catalogue().localeName() == language)
        return;
    LocalizedTexts *old = m_texts;
    m_texts = new LocalizedTexts(lookupAppLocalizations(language), this);
    // Bindings re-read localizer.tr while this signal is delivered; the old object
    // may still be referenced by them until then, so it goes later.
    if (old) {
        emit languageChanged();
        old->deleteLater();
    }
}
