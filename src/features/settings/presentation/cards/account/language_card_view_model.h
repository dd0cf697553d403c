// Backs LanguageCard: the device entry and the nine languages with the
// current choice, as the language menu of the login page has them
// (LanguageMenuController), the name of the language the views show under
// the device entry, and a choice confirmed in the snack bar.
#pragma once

#include "shared/widgets/language_menu_controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class LanguageCardViewModel : public LanguageMenuController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page")
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY changed)
    // Under the device entry while it is selected: the language the views
    // show; "" otherwise.
    Q_PROPERTY(QString deviceDetail READ deviceDetail NOTIFY changed)

public:
    // The container and the localizer must outlive the view model.
    LanguageCardViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_texts.tr(); }
    QString deviceDetail() const;

    // Chooses the language of an entry's value ("" follows the device), then
    // confirms, in the language the views show after the change, with the
    // chosen language's own name or, for the device entry, with that of the
    // language the views then show.
    Q_INVOKABLE void chooseAndConfirm(const QString &value);

private:
    ProviderContainer &m_providers;
    Localizer &m_texts;
};
