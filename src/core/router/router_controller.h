// Backs the routed pages of the window (RoutedPages.qml): follows the router
// of appRouterProvider, and the new router after each session change, and
// tells the StackView what to show; forwards navigation and sign-out, and
// the ways back of a page above a home (its bar's back arrow, Escape and
// Alt+Left on the desktop, the Back key, the mouse's back button).
//
// A page is given to QML as a map: "location", "path", "route" (the route's
// pattern), "id" (the id segment, text), "titleKey" (the catalogue key of
// its title), "signOut" (whether it offers the sign-out action).
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/app_router.h"
#include "core/utils/stream.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class RouterController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window that shows the routed pages")
    // The texts of the current language; pages read their titles from it.
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    // The page on top has a way back (AppRouter::canGoBack).
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)

public:
    // The container and the localizer must outlive the controller.
    RouterController(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);
    ~RouterController() override;

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    bool canGoBack() const;

    // The pages the router shows now, bottom first.
    Q_INVOKABLE QVariantList currentPages() const;

    Q_INVOKABLE void go(const QString &location);
    Q_INVOKABLE void push(const QString &location);
    Q_INVOKABLE void replace(const QString &location);
    Q_INVOKABLE bool pop();
    // The way back of the page on top; nothing when it has none.
    Q_INVOKABLE void back();
    // Whether a key press (Qt::Key, Qt::KeyboardModifiers) asks for the way
    // back: Escape, Alt+Left, or the Back key.
    Q_INVOKABLE static bool isBackKey(int key, int modifiers);
    // The sign-out action of every role frame.
    Q_INVOKABLE void signOut();

    static QVariantMap describe(const RoutePage &page);
    static QString titleKeyOf(AppRouteId route);

signals:
    void pagesReset(const QVariantList &pages);
    void pagePushed(const QVariantMap &page);
    void pagePopped();
    void pageReplaced(const QVariantMap &page);
    void languageChanged();
    void canGoBackChanged();

private:
    void follow(std::shared_ptr<AppRouter> router);
    void onChange(const RouterChange &change);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    std::shared_ptr<AppRouter> m_router;
    Subscription m_routerChanges;
    Subscription m_routerProvider;
};
