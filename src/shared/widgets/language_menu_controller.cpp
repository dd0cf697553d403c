// The language menu's entries and choices.
#include "shared/widgets/language_menu_controller.h"

#include "core/i18n/language_providers.h"
#include "l10n/generated/app_localizations.h"

namespace {

QVariantMap entry(const QString &text, const QString &value)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("value"), value}};
}

} // namespace

LanguageMenuController::LanguageMenuController(ProviderContainer &container, Localizer &localizer,
                                               QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    // Three sources feed the one changed signal: the stored choice, which selectedValue() reads,
    // the effective language, and the localizer's language, from which the name and texts come.
    m_subscriptions.push_back(m_container.listen(languageControllerProvider,
                                                 [this](const LanguagePreference &) { emit changed(); }));
    m_subscriptions.push_back(
        m_container.listen(effectiveLanguageProvider, [this](const AppLanguage &) { emit changed(); }));
    connect(&m_localizer, &Localizer::languageChanged, this, &LanguageMenuController::changed);
}

AppLanguage LanguageMenuController::shownLanguage(ProviderContainer &container, const Localizer &localizer)
{
    // The localizer's locale name is looked up as a language code, and the effective language
    // stands in when the table has no such code. The argument of value_or is evaluated either way,
    // so the container is read on each call.
    return AppLanguage::byCode(localizer.localeName()).value_or(container.read(effectiveLanguageProvider));
}

QString LanguageMenuController::currentName() const
{
    return shownLanguage(m_container, m_localizer).nativeName();
}

QString LanguageMenuController::tooltip() const
{
    return m_localizer.catalogue().languageCardTitle();
}

QString LanguageMenuController::deviceText() const
{
    return m_localizer.catalogue().languageSystemDefault();
}

QVariantList LanguageMenuController::languageItems() const
{
    QVariantList items;
    for (AppLanguage language : AppLanguage::values()) {
        items.append(entry(language.nativeName(), language.code()));
    }
    return items;
}

void LanguageMenuController::choose(const QString &value)
{
    // The optional goes on as byCode returns it: a known code selects that language, and no
    // language means following the device.
    m_container.notifier(languageControllerProvider).select(AppLanguage::byCode(value));
}

QString LanguageMenuController::selectedValue() const
{
    const LanguagePreference preference = m_container.read(languageControllerProvider);
    // Without a stored choice this must equal the value of the menu's device entry, or that entry
    // would not be marked.
    return preference.language ? preference.language->code() : QString();
}
