// Backs ClientPortalShellScreen, the page of "/client/<clientId>": the top
// bar's client chip, the body's state (the client row loading, failed,
// missing, or the tabs), the shown tabs with their labels, icons and tour
// anchors, the selected tab, the documents tab's unread badge, and the view
// model of each tab's page, as the program mounts it (the mounts given at
// construction; a tab without one shows nothing).
//
// The pages are made from the client row, the company's name (the
// registry row's, "Vantoro" while that row loads or is missing) and whether
// the company is read-only. A page that shows the row or the name is made
// again when either changes (pageOutdated); the read-only flag is handed to
// the pages that have one as it changes.
//
// Tab requests (clientTabRequestProvider): while the tabs are shown, a
// request selects the tab when it is shown, and is set back to none once
// control returns to the event loop, also when the tab is not shown, so the
// same request made again is a change again. A request made before the
// client row was there is handled once it arrives.
//
// The guided tour: once the portal is shown and its client row is there, the
// portal becomes the tour's section switcher (navigateTour) and, after the
// window's next frame, offers the client's tour (TourAutoStart::maybeStart),
// once per portal.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/client/presentation/screens/client_portal_tabs.h"
#include "l10n/localizer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ClientPortalShellViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program for the client portal")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    // "loading", "error", "notFound" or "tabs".
    Q_PROPERTY(QString state READ state NOTIFY clientChanged)
    // commonErrorWithDetail with the failure of the client row.
    Q_PROPERTY(QString errorText READ errorText NOTIFY clientChanged)
    Q_PROPERTY(QString chipInitial READ chipInitial NOTIFY clientChanged)
    // The client's name as stored, empty until the row has loaded.
    Q_PROPERTY(QString chipName READ chipName NOTIFY clientChanged)
    Q_PROPERTY(bool clientLoaded READ clientLoaded NOTIFY clientChanged)
    // [{label, icon, anchor}], in tab-bar order.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY languageChanged)
    Q_PROPERTY(int tabCount READ tabCount CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    // The position of the documents tab, -1 when it is not shown.
    Q_PROPERTY(int documentsTabIndex READ documentsTabIndex CONSTANT)
    // The unread count on the documents tab; empty for no badge.
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY badgeChanged)
    Q_PROPERTY(QString companyName READ companyName NOTIFY pageInputsChanged)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY pageInputsChanged)

public:
    // The product's name, in place of the company's while its row loads or
    // is missing.
    static inline const QString kProductName = QStringLiteral("Vantoro");

    // The container and the localizer must outlive the view model.
    ClientPortalShellViewModel(ProviderContainer &container, Localizer &localizer, qint64 clientId,
                               ClientTabMounts mounts, QObject *parent = nullptr);

    // The letter in the chip's circle: the first whole character (a user
    // perceives as one) of the trimmed name, upper-cased; "?" for no row or
    // a blank name.
    static QString chipInitialOf(const std::optional<QString> &name);
    // The badge of an unread count: none (empty) up to 0, else the count.
    static QString badgeTextOf(int unreadCount);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    qint64 clientId() const { return m_clientId; }
    QString state() const;
    QString errorText() const { return m_client->error(); }
    QString chipInitial() const;
    QString chipName() const;
    bool clientLoaded() const { return currentClient().has_value(); }
    QVariantList tabs() const;
    int tabCount() const { return static_cast<int>(shownClientTabEntries().size()); }
    int currentIndex() const { return m_currentIndex; }
    int documentsTabIndex() const;
    QString badgeText() const;
    QString companyName() const;
    bool readOnly() const;

    // A tab was chosen on the tab bar.
    Q_INVOKABLE void select(int index);
    // The view model of the page of the tab at `index`, owned by `parent`;
    // null before the client row has loaded.
    Q_INVOKABLE QObject *createPageViewModel(int index, QObject *parent);
    // The page of the tab at `index`.
    Q_INVOKABLE QString pagePath(int index) const;

    // The section switcher of the guided tour: a section that is a shown
    // ClientTabId, once the client row has loaded, is written into
    // clientTabRequestProvider and answers true; anything else answers false
    // and changes nothing.
    bool navigateTour(const QVariant &section);
    // The portal shows in `window` (null: none).
    Q_INVOKABLE void shown(QQuickWindow *window);

signals:
    void languageChanged();
    void clientChanged();
    void currentIndexChanged();
    void badgeChanged();
    void pageInputsChanged();
    // The page of the tab at `index` shows an old client row or company
    // name: the screen makes it again.
    void pageOutdated(int index);

private:
    std::optional<Client> currentClient() const;
    const ClientTabMount *mountAt(int index) const;
    void clientRowChanged();
    void followCompany(const QString &companyCode);
    void pageInputsMayHaveChanged();
    void handleTabRequest(const std::optional<ClientTabId> &request);
    void resolveTabController(int count);
    void setCurrentIndex(int index);
    void scheduleTourOnce();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    qint64 m_clientId;
    ClientTabMounts m_mounts;
    ProviderProperty *m_client;
    ProviderProperty *m_unread;
    // Follow the company of the loaded row; null before.
    QString m_companyCode;
    ProviderProperty *m_license = nullptr;
    ProviderProperty *m_suspended = nullptr;
    Subscription m_tabRequest;
    // The tab selection: the number of tabs it was made for (-1 before the
    // tabs first show) and the selected position.
    int m_controllerLength = -1;
    int m_currentIndex = 0;
    // The page view models made so far, by tab position, and what the
    // pages that show the row were made from.
    QList<QPointer<QObject>> m_pages;
    std::optional<ClientPortalPageInputs> m_madeFrom;
    // The window the portal shows in, once shown; whether the tour's start
    // was scheduled.
    bool m_shown = false;
    QPointer<QQuickWindow> m_window;
    bool m_tourScheduled = false;
};
