// The routed application, the one root view of the working program once the
// start-up preparation has ended: it keeps the periodic sync armed, follows
// the company's read-only state (which sets the write guard's flag), logs
// sign-in and sign-out under "sessione", owns the window's snack-bar
// messenger (appScaffoldMessengerKey), the routed pages' controller and the
// update overlay's view model, mounts each route's page from the route table
// (app_pages.h), and logs the taps on its window.
//
// The view (VantoroAppView.qml) stands the deletion banner above the page
// while the company is read-only and wraps the page in the update overlay.
#pragma once

#include "core/diagnostics/debug_tap_logger.h"
#include "core/providers/provider_container.h"
#include "core/router/router_controller.h"
#include "core/session/app_session.h"
#include "core/utils/stream.h"
#include "features/tour/presentation/tour_overlay_view_model.h"
#include "features/update/presentation/widgets/app_update_view_model.h"
#include "l10n/localizer.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class DebugLog;

class VantoroApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the start-up once the program is prepared")
    // Both null until their parts are made; the view is made once the
    // application is whole.
    Q_PROPERTY(RouterController *router READ router CONSTANT)
    Q_PROPERTY(AppUpdateViewModel *updateViewModel READ updateViewModel CONSTANT)
    Q_PROPERTY(TourOverlayViewModel *tourOverlayViewModel READ tourOverlayViewModel CONSTANT)
    Q_PROPERTY(ScaffoldMessenger *messenger READ messenger CONSTANT)
    Q_PROPERTY(QStringList routePatterns READ routePatterns CONSTANT)
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    // The company is read-only: the deletion banner stands above the page.
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY readOnlyChanged)
    // The banner's text with the scheduled deletion date; empty while not
    // read-only.
    Q_PROPERTY(QString deletionBannerText READ deletionBannerText NOTIFY readOnlyChanged)

public:
    // Made whole in the constructor, or in parts, one per createNextPart()
    // (the bootstrap makes the application beneath the splash in parts, with
    // the event loop turning between them, so that the splash answers a skip
    // while the application is made).
    enum class Creation { whole, inParts };

    // The container, the localizer and the log must outlive the application.
    VantoroApp(ProviderContainer &container, Localizer &localizer, DebugLog &log, QObject *parent = nullptr);
    VantoroApp(ProviderContainer &container, Localizer &localizer, DebugLog &log, Creation creation,
               QObject *parent = nullptr);
    ~VantoroApp() override;

    // Makes the next part (the router's controller, the update overlay's
    // view model, the periodic sync, the read-only state, the session lines);
    // answers whether parts remain. Nothing once the application is whole.
    bool createNextPart();
    bool complete() const { return m_partsMade == kParts; }
    int partsMade() const { return m_partsMade; }
    static constexpr int kParts = 5;

    RouterController *router() const { return m_router; }
    AppUpdateViewModel *updateViewModel() const { return m_updateViewModel; }
    TourOverlayViewModel *tourOverlayViewModel() const { return m_tourOverlayViewModel; }
    ScaffoldMessenger *messenger() const { return m_messenger; }
    LocalizedTexts *tr() const { return m_localizer.tr(); }
    bool readOnly() const { return m_readOnly; }
    QString deletionBannerText() const;

    // The patterns of the routes that have a page ("/office"), in matching
    // order; the view mounts each of them through mountPage.
    QStringList routePatterns() const;

    // Mounts the page of a route: `routePage` is the page as the router
    // controller describes it (RouterController::describe), `page` the item
    // that shows it. Answers "url" (the page's address), "viewModel" (its
    // view model, owned by `page`) and "takesController" (whether the page
    // takes the router controller); an empty map for a location without a
    // page in the route table.
    Q_INVOKABLE QVariantMap mountPage(QObject *page, const QVariantMap &routePage);

    // Starts logging the taps on the window that shows the application.
    Q_INVOKABLE void attachWindow(QQuickWindow *window);

    // The "sessione" line of a change of session: "uscita" without a
    // session, else "accesso <role> ditta <company code>".
    static QString sessionLine(const std::optional<AppSession> &session);

signals:
    void languageChanged();
    void readOnlyChanged();

private:
    void updateReadOnly();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    DebugLog &m_log;
    RouterController *m_router = nullptr;
    AppUpdateViewModel *m_updateViewModel = nullptr;
    TourOverlayViewModel *m_tourOverlayViewModel = nullptr;
    ScaffoldMessenger *m_messenger;
    int m_partsMade = 0;
    // Owned by the window it watches; deleted here when the application goes first.
    QPointer<DebugTapLogger> m_tapLogger;
    bool m_readOnly = false;
    std::optional<QDateTime> m_deletionDate;
    Subscription m_periodicSync;
    Subscription m_readOnlySubscription;
    Subscription m_deletionDateSubscription;
    Subscription m_sessionSubscription;
};
