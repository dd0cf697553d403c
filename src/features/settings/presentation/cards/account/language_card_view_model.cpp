/*
 * Extends the language menu with the shown language's name under the device entry and a snack bar
 * after each choice.
 */
#include "language_card_view_model.h"

#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

LanguageCardViewModel::LanguageCardViewModel(ProviderContainer &container, Localizer &localizer,
                                             QObject *parent)
    : LanguageMenuController(container, localizer, parent), m_providers(container), m_texts(localizer)
{
}

QString LanguageCardViewModel::deviceDetail() const
{
    // A non-empty value is an explicitly chosen language, which needs no detail.
    if (!selectedValue().isEmpty()) {
        return QString();
    }
    return m_texts.catalogue().languageSystemDefaultDetail(currentName());
}

void LanguageCardViewModel::chooseAndConfirm(const QString &value)
{
    // The choice applies at once: the views' catalogue follows it before
    // choose() returns.
    choose(value);
    // Looked up after choose(), so the fallback for a value without a language of its own names
    // the language now shown.
    const AppLanguage named = AppLanguage::byCode(value).value_or(shownLanguage(m_providers, m_texts));
    // Hides the previous confirmation first, so quick successive choices show the latest; without
    // a messenger this step is skipped.
    if (ScaffoldMessenger *messenger = appScaffoldMessengerKey().currentState()) {
        messenger->hideCurrentSnackBar();
    }
    showAppSnackBar(m_texts.catalogue().languageChanged(named.nativeName()));
}
