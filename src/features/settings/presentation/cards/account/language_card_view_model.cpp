#include "language_card_view_model.h"

#include "core/i18n/language_providers.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/language_menu_controller.h"
#include "shared/widgets/scaffold_messenger.h"

LanguageCardViewModel::LanguageCardViewModel(ProviderContainer &container, Localizer &localizer,
                                             QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    m_subscriptions.push_back(m_container.listen(languageControllerProvider,
                                                 [this](const LanguagePreference &) { emit changed(); }));
    connect(&m_localizer, &Localizer::languageChanged, this, &LanguageCardViewModel::changed);
}

QVariantList LanguageCardViewModel::languageItems() const
{
    QVariantList items;
    for (AppLanguage language : AppLanguage::values()) {
        items.append(QVariantMap{{QStringLiteral("text"), language.nativeName()},
                                 {QStringLiteral("value"), language.code()}});
    }
    return items;
}

QString LanguageCardViewModel::selectedValue() const
{
    const LanguagePreference preference = m_container.read(languageControllerProvider);
    return preference.language ? preference.language->code() : QString();
}

QString LanguageCardViewModel::deviceDetail() const
{
    if (!selectedValue().isEmpty()) {
        return QString();
    }
    return m_localizer.catalogue().languageSystemDefaultDetail(
        LanguageMenuController::shownLanguage(m_container, m_localizer).nativeName());
}

void LanguageCardViewModel::choose(const QString &value)
{
    const std::optional<AppLanguage> language = AppLanguage::byCode(value);
    // The choice applies at once: the views' catalogue follows it before
    // select() returns.
    m_container.notifier(languageControllerProvider).select(language);
    const AppLanguage named =
        language.value_or(LanguageMenuController::shownLanguage(m_container, m_localizer));
    if (ScaffoldMessenger *messenger = appScaffoldMessengerKey().currentState()) {
        messenger->hideCurrentSnackBar();
    }
    showAppSnackBar(m_localizer.catalogue().languageChanged(named.nativeName()));
}
