// Backs SuperAdminSettingsScreen, the operator's settings section: the
// cards in their order (tour, master password, issuer's billing data,
// support contacts, language, problem report, version) and the operator's
// installer releases. The cards belong to other features; the program gives
// their makers (SuperAdminSettingsCards). The password card exists only
// once the operator settings row has arrived, and checks against the row's
// latest hash.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The makers of the page's cards, each owned by `parent`.
struct SuperAdminSettingsCards {
    using MakeCard = std::function<QObject *(ProviderContainer &, Localizer &, QObject *parent)>;

    MakeCard tourRestart;
    // The password card over the stored hash of the operator's row, which
    // runs the master-password change.
    std::function<QObject *(ProviderContainer &, Localizer &, QString storedHash, QObject *parent)>
        changePassword;
    // Gives that card a newer stored hash.
    std::function<void(QObject *card, QString storedHash)> setStoredHash;
    MakeCard billingSettings;
    MakeCard supportContacts;
    MakeCard language;
    MakeCard reportBug;
    MakeCard appVersion;
    // The release rows with the list's state, the deletion and the upload
    // dialog.
    MakeCard releases;
};

class SuperAdminSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program's mount of the operator's settings")
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    Q_PROPERTY(QObject *tourCard READ tourCard CONSTANT)
    // Null until the operator settings row has arrived.
    Q_PROPERTY(QObject *passwordCard READ passwordCard NOTIFY passwordCardChanged)
    Q_PROPERTY(QObject *billingCard READ billingCard CONSTANT)
    Q_PROPERTY(QObject *supportCard READ supportCard CONSTANT)
    Q_PROPERTY(QObject *languageCard READ languageCard CONSTANT)
    Q_PROPERTY(QObject *reportBugCard READ reportBugCard CONSTANT)
    Q_PROPERTY(QObject *versionCard READ versionCard CONSTANT)
    Q_PROPERTY(QObject *releases READ releases CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    SuperAdminSettingsViewModel(ProviderContainer &container, Localizer &localizer,
                                SuperAdminSettingsCards cards, QObject *parent = nullptr);
    ~SuperAdminSettingsViewModel() override;

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QObject *tourCard() const { return m_tour; }
    QObject *passwordCard() const { return m_password; }
    QObject *billingCard() const { return m_billing; }
    QObject *supportCard() const { return m_support; }
    QObject *languageCard() const { return m_language; }
    QObject *reportBugCard() const { return m_reportBug; }
    QObject *versionCard() const { return m_version; }
    QObject *releases() const { return m_releases; }

signals:
    void textsChanged();
    void passwordCardChanged();

private:
    void followRow();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    SuperAdminSettingsCards m_cards;
    ProviderProperty *m_row;
    QObject *m_tour;
    QPointer<QObject> m_password;
    QObject *m_billing;
    QObject *m_support;
    QObject *m_language;
    QObject *m_reportBug;
    QObject *m_version;
    QObject *m_releases;
};
