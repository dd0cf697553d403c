// Backs LanguageCard: the device entry and the nine languages, the current
// choice (or following the device), the name of the language the views show
// under the device entry, and a choice handed to the language controller
// with its confirmation in the snack bar.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/stream.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

class LanguageCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page")
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY changed)
    // The nine languages in table order: {text: own name, value: code}.
    Q_PROPERTY(QVariantList languageItems READ languageItems CONSTANT)
    // The code of the chosen language, "" while following the device.
    Q_PROPERTY(QString selectedValue READ selectedValue NOTIFY changed)
    // Under the device entry while it is selected: the language the views
    // show; "" otherwise.
    Q_PROPERTY(QString deviceDetail READ deviceDetail NOTIFY changed)

public:
    // The container and the localizer must outlive the view model.
    LanguageCardViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QVariantList languageItems() const;
    QString selectedValue() const;
    QString deviceDetail() const;

    // Chooses the language of an entry's value ("" follows the device), then
    // confirms, in the language the views show after the change, with the
    // chosen language's own name or, for the device entry, with that of the
    // language the views then show.
    Q_INVOKABLE void choose(const QString &value);

signals:
    void changed();

private:
    ProviderContainer &m_container;
    Localizer &m_localizer;
    std::vector<Subscription> m_subscriptions;
};
