#include "app/vantoro_app.h"

#include "core/cloud/periodic_sync_provider.h"
#include "core/diagnostics/debug_log.h"
#include "core/diagnostics/debug_tap_logger.h"
#include "core/i18n/view_dates.h"
#include "core/router/app_routes.h"
#include "core/session/session_providers.h"
#include "core/tenant/tenant_read_only_provider.h"
#include "features/auth/presentation/screens/login_view_model_factory.h"
#include "features/campaigns/presentation/screens/campaign_screen_support.h"

#include <QLocale>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// The client portal's page comes from the client module.
Q_IMPORT_QML_PLUGIN(Vantoro_ClientPlugin)

VantoroApp::VantoroApp(ProviderContainer &container, Localizer &localizer, DebugLog &log, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_log(log),
      m_router(new RouterController(container, localizer, this)),
      m_updateViewModel(new AppUpdateViewModel(container, localizer, this)),
      m_messenger(new ScaffoldMessenger(this))
{
    appScaffoldMessengerKey().attach(m_messenger);
    connect(&m_localizer, &Localizer::languageChanged, this, &VantoroApp::languageChanged);
    connect(&m_localizer, &Localizer::languageChanged, this, &VantoroApp::readOnlyChanged);

    // Following the provider is what keeps the periodic sync armed.
    m_periodicSync = m_container.listen(periodicSyncProvider, [](const std::shared_ptr<PeriodicSync> &) {});
    m_readOnlySubscription = m_container.listen(tenantReadOnlyProvider, [this](bool) { updateReadOnly(); });
    m_deletionDateSubscription = m_container.listen(
        tenantDeletionDateProvider, [this](const std::optional<QDateTime> &) { updateReadOnly(); });
    updateReadOnly();
    // A route saved from the notification is announced whatever page shows.
    campaign_screens::showRouteSavedSnackBars(m_container, m_localizer, m_messenger, this);
    m_sessionSubscription =
        m_container.listen(sessionProvider, [this](const std::optional<AppSession> &session) {
            m_log.add(QStringLiteral("sessione"), sessionLine(session));
        });
}

VantoroApp::~VantoroApp()
{
    delete m_tapLogger.data();
    if (appScaffoldMessengerKey().currentState() == m_messenger) {
        appScaffoldMessengerKey().attach(nullptr);
    }
}

void VantoroApp::updateReadOnly()
{
    const bool readOnly = m_container.read(tenantReadOnlyProvider);
    const std::optional<QDateTime> date = m_container.read(tenantDeletionDateProvider);
    if (readOnly != m_readOnly || date != m_deletionDate) {
        m_readOnly = readOnly;
        m_deletionDate = date;
        emit readOnlyChanged();
    }
}

QString VantoroApp::deletionBannerText() const
{
    if (!m_readOnly || !m_deletionDate) {
        return QString();
    }
    const AppDates dates = viewDates(m_localizer);
    return m_localizer.catalogue().deletionBanner(dates.date(*m_deletionDate));
}

void VantoroApp::attachWindow(QQuickWindow *window)
{
    if (window && !m_tapLogger) {
        m_tapLogger = new DebugTapLogger(window, m_log);
    }
}

QString VantoroApp::sessionLine(const std::optional<AppSession> &session)
{
    if (!session) {
        return QStringLiteral("uscita");
    }
    return QStringLiteral("accesso %1 ditta %2").arg(appRoleName(session->role), session->companyCode);
}

LoginViewModel *VantoroApp::createLoginViewModel(QObject *page)
{
    return ::createLoginViewModel(m_container, m_localizer, page).release();
}

namespace {

// The row id of a page's route. The router lets through only ids of local
// rows (and a client session only onto its own id); anything else is 0, which
// the page shows as not found.
qint64 routeIdOf(const QString &id)
{
    return AppRoutes::parseWholeNumber(id).value_or(0);
}

} // namespace

InterventionScreenViewModel *VantoroApp::createInterventionViewModel(QObject *page, const QString &id)
{
    auto *screen = new InterventionScreenViewModel(m_container, m_localizer, routeIdOf(id), page);
    return screen;
}

TechnicianAdulticideTrackerViewModel *VantoroApp::createAdulticideTrackerViewModel(QObject *page,
                                                                                   const QString &id)
{
    return new TechnicianAdulticideTrackerViewModel(m_container, m_localizer, routeIdOf(id), page);
}

TechnicianLarvicideViewModel *VantoroApp::createLarvicideViewModel(QObject *page, const QString &id)
{
    return new TechnicianLarvicideViewModel(m_container, m_localizer, routeIdOf(id), page);
}

TechnicianHomeViewModel *VantoroApp::createTechnicianHomeViewModel(QObject *page)
{
    return new TechnicianHomeViewModel(m_container, m_localizer, page);
}

ClientPortalShellViewModel *VantoroApp::createClientPortalShellViewModel(QObject *page, const QString &id)
{
    return new ClientPortalShellViewModel(m_container, m_localizer, routeIdOf(id), page);
}

OfficeShellViewModel *VantoroApp::createOfficeShellViewModel(QObject *page)
{
    return new OfficeShellViewModel(m_container, m_localizer, page);
}
