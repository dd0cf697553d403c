/*
 * Holds the application's long-lived objects and gives the QML side its routes, pages and
 * read-only state. The parts are created in a fixed order by createNextPart, either all at once in
 * the constructor or one call at a time, so that a caller can do other work in between. Provider
 * subscriptions made there feed the log and updateReadOnly, which signals only real changes. For a
 * page, mountPage finds the route's entry and makes the view model.
 */
#include "app/vantoro_app.h"

#include "app/app_pages.h"
#include "app/demo_data.h"
#include "core/diagnostics/debug_log.h"
#include "core/diagnostics/debug_tap_logger.h"
#include "core/holidays/holiday_sync_tick.h"
#include "core/i18n/view_dates.h"
#include "core/router/app_routes.h"
#include "core/session/session_providers.h"
#include "core/tenant/tenant_read_only_provider.h"
#include "features/campaigns/presentation/screens/campaign_screen_support.h"

#include <QLocale>
#include <QQmlEngine>
#include <QQuickWindow>

VantoroApp::VantoroApp(ProviderContainer &container, Localizer &localizer, DebugLog &log, QObject *parent)
    : VantoroApp(container, localizer, log, Creation::whole, parent)
{
}

VantoroApp::VantoroApp(ProviderContainer &container, Localizer &localizer, DebugLog &log, Creation creation,
                       QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_log(log),
      m_messenger(new ScaffoldMessenger(this))
{
    // Attached before any part is made, so code that looks up the messenger through the key finds
    // it from the start.
    appScaffoldMessengerKey().attach(m_messenger);
    // The office shell starts the sample data through it.
    installDemoDataService(m_container);
    connect(&m_localizer, &Localizer::languageChanged, this, &VantoroApp::languageChanged);
    // The banner text contains a translated sentence and a formatted date, so a new language
    // changes it even when the state is the same.
    connect(&m_localizer, &Localizer::languageChanged, this, &VantoroApp::readOnlyChanged);
    if (creation == Creation::whole) {
        // The loop ends when createNextPart reports that nothing is left.
        while (createNextPart()) {
        }
    }
}

// Makes one part per call and returns whether more remain. Until the last call has been made,
// members of later parts are not yet set.
bool VantoroApp::createNextPart()
{
    // The counter is both the number of parts made and the index of the next: at 2, the router and
    // the view models exist and the periodic sync comes next.
    switch (m_partsMade) {
    case 0:
        m_router = new RouterController(m_container, m_localizer, this);
        break;
    case 1:
        m_updateViewModel = new AppUpdateViewModel(m_container, m_localizer, this);
        m_tourOverlayViewModel = new TourOverlayViewModel(m_container, m_localizer, this);
        break;
    case 2:
        // Following the provider is what keeps the periodic sync armed.
        m_periodicSync =
            m_container.listen(appPeriodicSyncProvider, [](const std::shared_ptr<PeriodicSync> &) {});
        break;
    case 3:
        m_readOnlySubscription =
            m_container.listen(tenantReadOnlyProvider, [this](bool) { updateReadOnly(); });
        m_deletionDateSubscription = m_container.listen(
            tenantDeletionDateProvider, [this](const std::optional<QDateTime> &) { updateReadOnly(); });
        // Takes the present values at once, without waiting for either provider to change.
        updateReadOnly();
        break;
    case 4:
        // A route saved from the notification is announced whatever page shows.
        campaign_screens::showRouteSavedSnackBars(m_container, m_localizer, m_messenger, this);
        m_sessionSubscription =
            m_container.listen(sessionProvider, [this](const std::optional<AppSession> &session) {
                m_log.add(QStringLiteral("sessione"), sessionLine(session));
            });
        break;
    default:
        // Calling again after the last part is harmless: the counter stays as it is.
        return false;
    }
    ++m_partsMade;
    return !complete();
}

VantoroApp::~VantoroApp()
{
    // The logger was given m_log by reference, so it is removed here and does not go on logging
    // after this object.
    delete m_tapLogger.data();
    // Detached only if the key still points to this messenger; one attached later by another
    // object is left in place.
    if (appScaffoldMessengerKey().currentState() == m_messenger) {
        appScaffoldMessengerKey().attach(nullptr);
    }
}

void VantoroApp::updateReadOnly()
{
    const bool readOnly = m_container.read(tenantReadOnlyProvider);
    const std::optional<QDateTime> date = m_container.read(tenantDeletionDateProvider);
    // Both subscriptions lead here, so one change of tenant may call this twice. The comparison
    // keeps the second call silent when it finds the same values.
    if (readOnly != m_readOnly || date != m_deletionDate) {
        m_readOnly = readOnly;
        m_deletionDate = date;
        emit readOnlyChanged();
    }
}

QString VantoroApp::deletionBannerText() const
{
    // Without a known deletion date there is no banner, even for a read-only company.
    if (!m_readOnly || !m_deletionDate) {
        return QString();
    }
    const AppDates dates = viewDates(m_localizer);
    return m_localizer.catalogue().deletionBanner(dates.date(*m_deletionDate));
}

void VantoroApp::attachWindow(QQuickWindow *window)
{
    // A null window is ignored, and while a logger exists further calls add no second one, which
    // would log each tap twice.
    if (window && !m_tapLogger) {
        m_tapLogger = new DebugTapLogger(window, m_log);
    }
}

QString VantoroApp::sessionLine(const std::optional<AppSession> &session)
{
    if (!session) {
        return QStringLiteral("uscita");
    }
    // For example, a session of company "AB12" gives "accesso <role> ditta AB12", while no session
    // gives "uscita". The e-mail address is not logged.
    return QStringLiteral("accesso %1 ditta %2").arg(appRoleName(session->role), session->companyCode);
}

// The patterns come from the same page table that mountPage relies on, in the table's order.
QStringList VantoroApp::routePatterns() const
{
    QStringList patterns;
    for (const AppPageEntry &entry : appPageEntries()) {
        patterns.append(AppRoutes::pattern(entry.route));
    }
    return patterns;
}

QVariantMap VantoroApp::mountPage(QObject *page, const QVariantMap &routePage)
{
    const std::optional<RoutePage> route =
        AppRoutes::match(routePage.value(QStringLiteral("location")).toString());
    const AppPageEntry *entry = route ? appPageOf(route->route) : nullptr;
    // An empty map is the answer both for a location that matches no route and for a route without
    // a page.
    if (!entry) {
        return {};
    }
    // The page becomes the parent, so the view model is deleted together with it. The matched
    // route is passed along as the maker's argument.
    QObject *viewModel = entry->viewModel(m_container, m_localizer, *route, page);
    // The page owns it, not the QML engine.
    QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::CppOwnership);
    return {{QStringLiteral("url"), entry->page},
            {QStringLiteral("viewModel"), QVariant::fromValue(viewModel)},
            {QStringLiteral("takesController"), entry->takesController}};
}
