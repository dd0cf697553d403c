// What the StackView is told, and the actions of the pages.
#include "core/router/router_controller.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/router/app_router_provider.h"
#include "core/router/logout.h"

namespace {

// Drops the bool a navigation ends with, since nobody waits for it here, and hands the rest to
// runDetached. The task is a parameter of the lambda, not a capture: a coroutine keeps its
// parameters in its own frame, while captures would go with the temporary lambda at the first
// suspension.
void runNavigation(QCoro::Task<bool> navigation)
{
    UncaughtErrors::runDetached(
        [](QCoro::Task<bool> task) -> QCoro::Task<> { co_await std::move(task); }(std::move(navigation)));
}

QVariantList describeAll(const QList<RoutePage> &pages)
{
    QVariantList described;
    for (const RoutePage &page : pages) {
        described.append(RouterController::describe(page));
    }
    return described;
}

} // namespace

RouterController::RouterController(ProviderContainer &container, Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    connect(&m_localizer, &Localizer::languageChanged, this, &RouterController::languageChanged);
    // A new router starts with its own pages, so the view gets a full reset rather than a push or
    // pop against the old router's stack. follow() runs first because currentPages() reads
    // m_router.
    m_routerProvider =
        m_container.listen(appRouterProvider, [this](const std::shared_ptr<AppRouter> &router) {
            follow(router);
            emit pagesReset(currentPages());
        });
    // No pagesReset comes from this first router; its pages are had through currentPages().
    follow(m_container.read(appRouterProvider));
}

RouterController::~RouterController() = default;

// Cancels the old subscription before the router is exchanged, so that a change of the former
// router cannot reach onChange() once m_router is the new one. The way back may differ between the
// two, hence the signal at the end.
void RouterController::follow(std::shared_ptr<AppRouter> router)
{
    m_routerChanges.cancel();
    m_router = std::move(router);
    m_routerChanges = m_router->changes().listen([this](const RouterChange &change) { onChange(change); });
    emit canGoBackChanged();
}

void RouterController::onChange(const RouterChange &change)
{
    // Before the pages hear of it, so that a new page binds to its own state.
    emit canGoBackChanged();
    switch (change.kind) {
    case RouterChange::Kind::reset:
        emit pagesReset(describeAll(change.pages));
        break;
    case RouterChange::Kind::push:
        // Only the top page is sent, the last of the list, so a push or replace must carry at
        // least one page.
        emit pagePushed(describe(change.pages.last()));
        break;
    case RouterChange::Kind::pop:
        emit pagePopped();
        break;
    case RouterChange::Kind::replace:
        emit pageReplaced(describe(change.pages.last()));
        break;
    }
}

QVariantList RouterController::currentPages() const
{
    return describeAll(m_router->pages());
}

void RouterController::go(const QString &location)
{
    runNavigation(m_router->go(location));
}

void RouterController::push(const QString &location)
{
    runNavigation(m_router->push(location));
}

void RouterController::replace(const QString &location)
{
    runNavigation(m_router->replace(location));
}

// Unlike the other moves this one answers at once, so the router's result goes straight back to
// QML.
bool RouterController::pop()
{
    return m_router->pop();
}

bool RouterController::canGoBack() const
{
    return m_router->canGoBack();
}

void RouterController::back()
{
    runNavigation(m_router->back());
}

// The held modifiers must match exactly: Alt+Left with the keypad flag counts, Ctrl+Alt+Left and
// Shift+Escape do not.
bool RouterController::isBackKey(int key, int modifiers)
{
    // The keypad flag comes with arrow keys on some keyboards; it is no
    // modifier the user held.
    const Qt::KeyboardModifiers held = Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
        return held == Qt::NoModifier;
    case Qt::Key_Left:
        return held == Qt::AltModifier;
    default:
        return false;
    }
}

void RouterController::signOut()
{
    performLogout(m_container);
}

QVariantMap RouterController::describe(const RoutePage &page)
{
    const bool signedOutPage = page.route == AppRouteId::login || page.route == AppRouteId::signup;
    return {{QStringLiteral("location"), page.location},
            {QStringLiteral("path"), page.path},
            {QStringLiteral("route"), AppRoutes::pattern(page.route)},
            {QStringLiteral("id"), page.idText},
            {QStringLiteral("titleKey"), titleKeyOf(page.route)},
            {QStringLiteral("signOut"), !signedOutPage}};
}

// Has no default case, so a compiler that checks enum switches can point out a new route without a
// title. The empty text is left for values outside the enumeration.
QString RouterController::titleKeyOf(AppRouteId route)
{
    switch (route) {
    case AppRouteId::login:
        return QStringLiteral("loginSignIn");
    case AppRouteId::signup:
        return QStringLiteral("signupCreate");
    case AppRouteId::superAdmin:
        return QStringLiteral("areaSuperAdmin");
    case AppRouteId::technicianHome:
    case AppRouteId::intervention:
    case AppRouteId::adulticideTracker:
    case AppRouteId::larvicideCampaign:
        return QStringLiteral("areaTechnician");
    case AppRouteId::office:
        return QStringLiteral("areaOffice");
    case AppRouteId::clientPortal:
        return QStringLiteral("areaClient");
    }
    return QString();
}
