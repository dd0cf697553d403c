/*
 * Drives the client portal's shell: which state it shows, which tab is selected, and the view
 * model behind each tab page. The client row leads: when it arrives, clientRowChanged() follows
 * the client's company, sets up the selection, handles a waiting tab request and may start the
 * tour. Company name and suspension come from two further properties tied to the row's company
 * code. Changes reach existing pages in two ways: readOnly is written into them, while a new
 * client row or company name asks for the page to be made again.
 */
#include "features/client/presentation/screens/client_portal_shell_view_model.h"

#include "core/documents/document_providers.h"
#include "core/i18n/describe_error.h"
#include "core/router/shell_navigation.h"
#include "core/tour/tour_auto_start.h"
#include "core/tour/tour_navigator.h"
#include "features/client/presentation/providers/client_providers.h"
#include "features/tour/content/tour_routes.h"
#include "l10n/generated/app_localizations.h"

#include <QQmlEngine>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVariantMap>

ClientPortalShellViewModel::ClientPortalShellViewModel(ProviderContainer &container, Localizer &localizer,
                                                       qint64 clientId, ClientTabMounts mounts,
                                                       QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_clientId(clientId),
      m_mounts(std::move(mounts)),
      m_client(new ProviderProperty(container, clientByIdProvider(clientId), this, DefaultToVariant(),
                                    localizedErrorText(localizer))),
      m_unread(new ProviderProperty(container, clientDocumentsUnreadCountProvider(clientId), this)),
      m_pages(tabCount())
{
    connect(&m_localizer, &Localizer::languageChanged, this, &ClientPortalShellViewModel::languageChanged);
    connect(m_client, &ProviderProperty::changed, this, &ClientPortalShellViewModel::clientRowChanged);
    connect(m_unread, &ProviderProperty::changed, this, &ClientPortalShellViewModel::badgeChanged);
    // Listening starts before the direct call below, which also reads the request provider, so a
    // request is picked up whether it was made before or after construction.
    m_tabRequest =
        m_container.listen(clientTabRequestProvider,
                           [this](const std::optional<ClientTabId> &request) { handleTabRequest(request); });
    clientRowChanged();
}

QString ClientPortalShellViewModel::chipInitialOf(const std::optional<QString> &name)
{
    const QString trimmed = name ? name->trimmed() : QString();
    if (trimmed.isEmpty()) {
        return QStringLiteral("?");
    }
    // One grapheme: a character outside the Basic Multilingual Plane (two
    // UTF-16 units) or a letter with its combining marks stays whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    // The finder starts at 0, so the first boundary is the end of the first grapheme: " rossi" is
    // trimmed and gives "R". Without a boundary the whole name is used.
    const qsizetype end = graphemes.toNextBoundary();
    return trimmed.left(end > 0 ? end : trimmed.size()).toUpper();
}

QString ClientPortalShellViewModel::badgeTextOf(int unreadCount)
{
    return unreadCount > 0 ? QString::number(unreadCount) : QString();
}

std::optional<Client> ClientPortalShellViewModel::currentClient() const
{
    // A null value means the lookup ended without a row, while no value means it is still loading.
    // Callers get nullopt for both; state() keeps them apart.
    if (!m_client->hasValue() || m_client->value().isNull()) {
        return std::nullopt;
    }
    return m_client->value().value<Client>();
}

QString ClientPortalShellViewModel::state() const
{
    if (m_client->hasError()) {
        return QStringLiteral("error");
    }
    if (!m_client->hasValue()) {
        return QStringLiteral("loading");
    }
    return m_client->value().isNull() ? QStringLiteral("notFound") : QStringLiteral("tabs");
}

QString ClientPortalShellViewModel::chipInitial() const
{
    const std::optional<Client> client = currentClient();
    return chipInitialOf(client ? std::optional<QString>(client->name) : std::nullopt);
}

QString ClientPortalShellViewModel::chipName() const
{
    const std::optional<Client> client = currentClient();
    return client ? client->name : QString();
}

QVariantList ClientPortalShellViewModel::tabs() const
{
    QVariantList result;
    for (const ClientTabEntry &entry : shownClientTabEntries()) {
        result.append(
            QVariantMap{{QStringLiteral("label"), clientTabLabel(m_localizer.catalogue(), entry.id)},
                        {QStringLiteral("icon"), entry.icon},
                        {QStringLiteral("anchor"), clientNavAnchorId(entry.id)}});
    }
    return result;
}

int ClientPortalShellViewModel::documentsTabIndex() const
{
    // -1 tells QML that the documents tab is not shown.
    return shownClientTabIndexOf(ClientTabId::documentale).value_or(-1);
}

QString ClientPortalShellViewModel::badgeText() const
{
    // 0 while the count loads or cannot be read.
    return badgeTextOf(m_unread->hasValue() ? m_unread->value().toInt() : 0);
}

QString ClientPortalShellViewModel::companyName() const
{
    // m_license exists only once a client row has given a company code; until its own row is read,
    // the product name is shown.
    if (m_license && m_license->hasValue() && !m_license->value().isNull()) {
        return m_license->value().value<CompanyLicense>().companyName;
    }
    return kProductName;
}

bool ClientPortalShellViewModel::readOnly() const
{
    // Before the company is known the portal counts as not suspended; pageInputsMayHaveChanged()
    // corrects the open pages later.
    return m_suspended && m_suspended->value().toBool();
}

void ClientPortalShellViewModel::select(int index)
{
    // The limit is the length fixed by resolveTabController(), the same one that tab requests are
    // checked against.
    if (index >= 0 && index < m_controllerLength) {
        setCurrentIndex(index);
    }
}

const ClientTabMount *ClientPortalShellViewModel::mountAt(int index) const
{
    // The bounds are checked before the entry list is indexed; an index outside it gives no mount.
    return index >= 0 && index < tabCount() ? sectionMountOf(m_mounts, shownClientTabEntries()[index].id)
                                            : nullptr;
}

// Makes the page of one tab from the current client, company name and suspension, and remembers it
// in m_pages so that later changes can reach it. Returns null without a client or a mount, so the
// caller must expect that.
QObject *ClientPortalShellViewModel::createPageViewModel(int index, QObject *parent)
{
    const std::optional<Client> client = currentClient();
    const ClientTabMount *mount = mountAt(index);
    if (!client || !mount) {
        return nullptr;
    }
    if (m_pages[index]) {
        // The page that showed it goes first (its loader let it go).
        m_pages[index]->deleteLater();
    }
    const ClientPortalPageInputs inputs{*client, companyName(), readOnly()};
    QObject *viewModel = mount->viewModel(m_container, m_localizer, inputs, parent);
    // The page's host owns it, not the QML engine.
    QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::CppOwnership);
    m_pages[index] = viewModel;
    if (mount->showsClientRow) {
        // Records what the page was built from; pageInputsMayHaveChanged() compares against it to
        // decide whether the page is outdated.
        m_madeFrom = inputs;
    }
    return viewModel;
}

QString ClientPortalShellViewModel::pagePath(int index) const
{
    const ClientTabMount *mount = mountAt(index);
    return mount ? mount->page : QString();
}

bool ClientPortalShellViewModel::navigateTour(const QVariant &section)
{
    // The exact type is compared because QVariant would also convert a plain integer to the
    // enumeration, and a section that is not a ClientTabId must be refused.
    if (section.metaType() != QMetaType::fromType<ClientTabId>() || !currentClient()) {
        return false;
    }
    const ClientTabId tab = section.value<ClientTabId>();
    if (!shownClientTabIndexOf(tab)) {
        return false;
    }
    // The tab is changed through the request provider, so the tour takes the same route as other
    // requests, including the later reset.
    m_container.notifier(clientTabRequestProvider).setState(tab);
    return true;
}

void ClientPortalShellViewModel::shown(QQuickWindow *window)
{
    m_shown = true;
    m_window = window;
    scheduleTourOnce();
}

void ClientPortalShellViewModel::scheduleTourOnce()
{
    // The window and the client row can arrive in either order. Both shown() and
    // clientRowChanged() call this, and the call that finds both present starts the tour, once.
    if (m_tourScheduled || !m_shown || !currentClient()) {
        return;
    }
    m_tourScheduled = true;
    // The switcher stays in the provider after the portal has gone: it
    // answers false from then on.
    QPointer<ClientPortalShellViewModel> self(this);
    m_container.notifier(tourNavigatorProvider).setState(tourNavigatorOf([self](const QVariant &section) {
        return self && self->navigateTour(section);
    }));
    TourAutoStart::scheduleTourStartup(m_container, clientTour(), m_window);
}

void ClientPortalShellViewModel::clientRowChanged()
{
    if (const std::optional<Client> client = currentClient()) {
        // The order matters: the company's properties must exist before clientChanged() lets pages
        // be made, and the tab count must be set before a request is checked against it.
        followCompany(client->companyCode);
        // The selection is made when the tabs first show; it stays while the
        // row goes and comes back.
        resolveTabController(tabCount());
        // A request made before the row was there is handled now.
        handleTabRequest(m_container.read(clientTabRequestProvider));
    }
    emit clientChanged();
    pageInputsMayHaveChanged();
    scheduleTourOnce();
}

void ClientPortalShellViewModel::followCompany(const QString &companyCode)
{
    // Testing m_license makes the first call go through even if the code equals the initial
    // m_companyCode.
    if (m_license && companyCode == m_companyCode) {
        return;
    }
    // Deleting the old pair also ends its connections, so a late change of the previous company
    // cannot reach the pages. On the first call both are null and the deletes do nothing.
    delete m_license;
    delete m_suspended;
    m_companyCode = companyCode;
    m_license = new ProviderProperty(m_container, companyLicenseByCodeProvider(companyCode), this);
    m_suspended = new ProviderProperty(m_container, isTenantSuspendedProvider(companyCode), this);
    connect(m_license, &ProviderProperty::changed, this,
            &ClientPortalShellViewModel::pageInputsMayHaveChanged);
    connect(m_suspended, &ProviderProperty::changed, this,
            &ClientPortalShellViewModel::pageInputsMayHaveChanged);
}

void ClientPortalShellViewModel::pageInputsMayHaveChanged()
{
    emit pageInputsChanged();
    const bool suspended = readOnly();
    for (const QPointer<QObject> &page : std::as_const(m_pages)) {
        // The property is looked up first because setProperty() with an undeclared name would add
        // a dynamic property to the page instead of failing.
        if (page && page->metaObject()->indexOfProperty("readOnly") >= 0) {
            page->setProperty("readOnly", suspended);
        }
    }
    const std::optional<Client> client = currentClient();
    // Suspension is left out of the comparison since it was written into the pages above; only a
    // different row or company name makes them outdated.
    if (!client || !m_madeFrom ||
        (m_madeFrom->client == *client && m_madeFrom->companyName == companyName())) {
        return;
    }
    // Cleared before the signals: a receiver may make the new page at once, which records fresh
    // inputs that a later reset would wipe out. Until then, further changes return early and do
    // not repeat the signal.
    m_madeFrom.reset();
    for (int i = 0; i < tabCount(); ++i) {
        const ClientTabMount *mount = mountAt(i);
        if (mount && mount->showsClientRow && m_pages[i]) {
            emit pageOutdated(i);
        }
    }
}

void ClientPortalShellViewModel::handleTabRequest(const std::optional<ClientTabId> &request)
{
    // A request that comes before the tabs show is left in the provider, and clientRowChanged()
    // reads it again. The reset to nullopt also arrives here and ends at this test.
    if (!request || state() != QStringLiteral("tabs")) {
        return;
    }
    // A request for a tab that is not shown leaves the selection alone but is still cleared below.
    const std::optional<int> index = shownClientTabIndexOf(*request);
    if (index && *index < m_controllerLength) {
        setCurrentIndex(*index);
    }
    // Set back once this change has been handled, so that asking for the
    // same tab again is a change again; nothing when the portal is gone.
    QTimer::singleShot(0, this,
                       [this] { m_container.notifier(clientTabRequestProvider).setState(std::nullopt); });
}

void ClientPortalShellViewModel::resolveTabController(int count)
{
    // An unchanged count keeps the selection when the client row is emitted again; a first or
    // different count returns to tab 0.
    if (m_controllerLength == count) {
        return;
    }
    m_controllerLength = count;
    setCurrentIndex(0);
}

void ClientPortalShellViewModel::setCurrentIndex(int index)
{
    if (m_currentIndex != index) {
        m_currentIndex = index;
        emit currentIndexChanged();
    }
}
