// The catalogue of the views. QML reads texts as localizer.tr.<key> (and calls
// localizer.tr.<key>(args) for texts with arguments); a change of locale swaps
// the catalogue and notifies synchronously, so every binding shows the new
// language in the same frame, never an old or empty text.
#pragma once

#include "l10n/generated/localized_texts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class Localizer : public QObject {
    Q_OBJECT
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(QString localeName READ localeName NOTIFY languageChanged)

public:
    // Starts with the device's preferred locales.
    explicit Localizer(QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_texts; }
    const AppLocalizations &catalogue() const { return m_texts->catalogue(); }
    QString localeName() const { return catalogue().localeName(); }

    // The chosen locale ("it", "pt_BR", ...), or empty to follow the device's
    // preferred locales; resolved as resolveAppLocale does. Nothing changes, and
    // nothing is signalled, when the resolved language stays the same.
    Q_INVOKABLE void setLocale(const QString &locale);
    // The device's preferred locales, best first (tests replace the system's).
    void setDevicePreferredLocales(const QStringList &locales);
    const QStringList &devicePreferredLocales() const { return m_devicePreferred; }

signals:
    void languageChanged();

private:
    void apply();

    QString m_chosen;
    QStringList m_devicePreferred;
    QPointer<LocalizedTexts> m_texts;
};
