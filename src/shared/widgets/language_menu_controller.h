// Backs the language drop-down of the login and sign-up pages: the name shown
// on the button, the menu's entries with the current choice marked, and the
// choice itself, which goes to the language controller.
#pragma once

#include "core/i18n/app_language.h"
#include "core/providers/provider_container.h"
#include "core/utils/stream.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

class LanguageMenuController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page that shows the menu")
    // The native name of the language the screens show.
    Q_PROPERTY(QString currentName READ currentName NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
    // The text of the first entry, which follows the device's language (its
    // value is "").
    Q_PROPERTY(QString deviceText READ deviceText NOTIFY changed)
    // The nine languages in table order: {text: native name, value: code}.
    Q_PROPERTY(QVariantList languageItems READ languageItems CONSTANT)
    // The value of the entry of the current choice ("" when following the
    // device).
    Q_PROPERTY(QString selectedValue READ selectedValue NOTIFY changed)

public:
    // The container and the localizer must outlive the controller.
    LanguageMenuController(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    QString currentName() const;
    QString tooltip() const;
    QString deviceText() const;
    QVariantList languageItems() const;
    QString selectedValue() const;

    // The language the screens show: that of the views' catalogue, which
    // without a choice and on a device of none of the nine languages is the
    // catalogue's fallback, not the effective language of documents.
    static AppLanguage shownLanguage(ProviderContainer &container, const Localizer &localizer);

    // Selects the language of an entry's value; the empty value follows the
    // device.
    Q_INVOKABLE void choose(const QString &value);

signals:
    void changed();

private:
    ProviderContainer &m_container;
    Localizer &m_localizer;
    std::vector<Subscription> m_subscriptions;
};
