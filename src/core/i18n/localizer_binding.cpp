// Pushing the language choice into the views' catalogue.
#include "core/i18n/localizer_binding.h"

#include "core/i18n/language_providers.h"

LocalizerBinding::LocalizerBinding(ProviderContainer &container, Localizer &localizer)
{
    // The device's list goes in before the locale, so it is already there when an empty locale,
    // meaning no choice, makes the localizer follow it.
    localizer.setDevicePreferredLocales(container.read(devicePreferredLocalesProvider));
    localizer.setLocale(container.read(appLocaleProvider).value_or(QString()));
    // Both callbacks hold the localizer by reference; keeping the subscriptions as a member ties
    // them to the binding's lifetime.
    m_subscriptions.push_back(
        container.listen(devicePreferredLocalesProvider, [&localizer](const QStringList &locales) {
            localizer.setDevicePreferredLocales(locales);
        }));
    m_subscriptions.push_back(
        container.listen(appLocaleProvider, [&localizer](const std::optional<QString> &locale) {
            localizer.setLocale(locale.value_or(QString()));
        }));
}
