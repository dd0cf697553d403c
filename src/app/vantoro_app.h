// The routed application, the one root view of the working program once the
// start-up preparation has ended: it keeps the periodic sync armed, follows
// the company's read-only state (which sets the write guard's flag), logs
// sign-in and sign-out under "sessione", owns the window's snack-bar
// messenger (appScaffoldMessengerKey), the routed pages' controller and the
// update overlay's view model, and logs the taps on its window.
//
// The view (VantoroAppView.qml) stands the deletion banner above the page
// while the company is read-only and wraps the page in the update overlay.
#pragma once

#include "core/diagnostics/debug_tap_logger.h"
#include "core/providers/provider_container.h"
#include "core/router/router_controller.h"
#include "core/session/app_session.h"
#include "core/utils/stream.h"
#include "features/auth/presentation/screens/login_view_model.h"
#include "features/campaigns/presentation/screens/technician_adulticide_tracker_view_model.h"
#include "features/campaigns/presentation/screens/technician_larvicide_view_model.h"
#include "features/client/presentation/screens/client_portal_shell_view_model.h"
#include "features/office/presentation/screens/office_shell_view_model.h"
#include "features/technician/presentation/screens/intervention_screen_view_model.h"
#include "features/technician/presentation/screens/technician_home_view_model.h"
#include "features/update/presentation/widgets/app_update_view_model.h"
#include "l10n/localizer.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class DebugLog;

class VantoroApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the start-up once the program is prepared")
    Q_PROPERTY(RouterController *router READ router CONSTANT)
    Q_PROPERTY(AppUpdateViewModel *updateViewModel READ updateViewModel CONSTANT)
    Q_PROPERTY(ScaffoldMessenger *messenger READ messenger CONSTANT)
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    // The company is read-only: the deletion banner stands above the page.
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY readOnlyChanged)
    // The banner's text with the scheduled deletion date; empty while not
    // read-only.
    Q_PROPERTY(QString deletionBannerText READ deletionBannerText NOTIFY readOnlyChanged)

public:
    // The container, the localizer and the log must outlive the application.
    VantoroApp(ProviderContainer &container, Localizer &localizer, DebugLog &log, QObject *parent = nullptr);
    ~VantoroApp() override;

    RouterController *router() const { return m_router; }
    AppUpdateViewModel *updateViewModel() const { return m_updateViewModel; }
    ScaffoldMessenger *messenger() const { return m_messenger; }
    LocalizedTexts *tr() const { return m_localizer.tr(); }
    bool readOnly() const { return m_readOnly; }
    QString deletionBannerText() const;

    // The view model of the login page, owned by the page that asks.
    Q_INVOKABLE LoginViewModel *createLoginViewModel(QObject *page);
    // The view model of the office shell, owned by the page that asks.
    Q_INVOKABLE OfficeShellViewModel *createOfficeShellViewModel(QObject *page);

    // The view model of the intervention page of "/technician/<id>" (the id
    // segment as the page map gives it), owned by the page that asks; its
    // snack bars go to the window's messenger.
    Q_INVOKABLE InterventionScreenViewModel *createInterventionViewModel(QObject *page, const QString &id);

    // The view models of "/technician/adulticide/<id>" and
    // "/technician/larvicide/<id>" (the id segment as the page map gives
    // it), owned by the page that asks; their snack bars go to the window's
    // messenger.
    Q_INVOKABLE TechnicianAdulticideTrackerViewModel *createAdulticideTrackerViewModel(QObject *page,
                                                                                       const QString &id);
    Q_INVOKABLE TechnicianLarvicideViewModel *createLarvicideViewModel(QObject *page, const QString &id);

    // The view model of the technician's home of "/technician", owned by the
    // page that asks.
    Q_INVOKABLE TechnicianHomeViewModel *createTechnicianHomeViewModel(QObject *page);

    // The view model of the client portal of "/client/<id>" (the id segment
    // as the page map gives it), owned by the page that asks.
    Q_INVOKABLE ClientPortalShellViewModel *createClientPortalShellViewModel(QObject *page,
                                                                             const QString &id);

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
    RouterController *m_router;
    AppUpdateViewModel *m_updateViewModel;
    ScaffoldMessenger *m_messenger;
    // Owned by the window it watches; deleted here when the application goes first.
    QPointer<DebugTapLogger> m_tapLogger;
    bool m_readOnly = false;
    std::optional<QDateTime> m_deletionDate;
    Subscription m_periodicSync;
    Subscription m_readOnlySubscription;
    Subscription m_deletionDateSubscription;
    Subscription m_sessionSubscription;
};
