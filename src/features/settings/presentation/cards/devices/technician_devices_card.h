// Backs TechnicianDevicesCard, the office's guide to setting up a
// technician's Android phone: the installer's download address (a setting of
// the build) as a QR code and as a link to copy, and the three steps, the
// last naming the company code to sign in with.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class TechnicianDevicesCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office settings page that shows the card")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(QString apkUrl READ apkUrl CONSTANT)
    Q_PROPERTY(ProviderProperty *companyCode READ companyCode CONSTANT)
    Q_PROPERTY(QString step3Text READ step3Text NOTIFY step3TextChanged)

public:
    // From this width available to it on, the QR block stands beside the
    // steps; below it, above them.
    static constexpr qreal kBesideFrom = 520;

    // An empty apkUrl takes the build's.
    TechnicianDevicesCardViewModel(ProviderContainer &container, Localizer &localizer, QString apkUrl = {},
                                   QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString apkUrl() const { return m_apkUrl; }
    ProviderProperty *companyCode() const { return m_companyCode; }
    // settingsTechSetupStep3 with the session's company code as stored.
    QString step3Text() const;

    Q_INVOKABLE static bool qrBesideText(qreal width) { return width >= kBesideFrom; }
    // Puts apkUrl on the clipboard, then shows settingsTechSetupLinkCopied
    // (when the window has a snack-bar host).
    Q_INVOKABLE void copyLink();

signals:
    void languageChanged();
    void step3TextChanged();

private:
    Localizer &m_localizer;
    QString m_apkUrl;
    ProviderProperty *m_companyCode;
};
