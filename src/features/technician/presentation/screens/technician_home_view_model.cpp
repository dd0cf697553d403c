/*
 * Drives the technician's home: it turns the visible sections into bar destinations and runs a
 * one-time start-up sequence. The selected tab lives in technicianShellTabIndexProvider, not here;
 * select() writes it and the provider's change comes back as signals to the page. Section view
 * models and page names both come from the mounts through mountAt(). startUp() registers the tour
 * switcher, then runs a coroutine that either emits tourMayStart at once or shows the permission
 * wizard and leaves the signal to wizardClosed().
 */
#include "features/technician/presentation/screens/technician_home_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/labels.h"
#include "core/location/device_permissions_helper.h"
#include "core/router/shell_navigation.h"
#include "core/session/session_providers.h"
#include "core/tour/tour_auto_start.h"
#include "core/tour/tour_navigator.h"
#include "features/technician/presentation/screens/technician_permissions_wizard_view_model.h"
#include "features/tour/content/tour_routes.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/shell_chrome.h"

#include <QDebug>
#include <QQmlEngine>
#include <QVariantMap>

TechnicianHomeViewModel::TechnicianHomeViewModel(ProviderContainer &container, Localizer &localizer,
                                                 TechnicianSectionMounts mounts, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_mounts(std::move(mounts)),
      m_tabIndex(new ProviderProperty(container, technicianShellTabIndexProvider, this))
{
    connect(m_tabIndex, &ProviderProperty::changed, this, &TechnicianHomeViewModel::selectedIndexChanged);
    // The selected section shows its selected icon.
    connect(m_tabIndex, &ProviderProperty::changed, this, &TechnicianHomeViewModel::destinationsChanged);
    // The labels and moreText are read from the catalogue on each call, so this one signal is
    // enough to refresh both after a language change.
    connect(&m_localizer, &Localizer::languageChanged, this, &TechnicianHomeViewModel::destinationsChanged);
    // Emitted by this home while it lives: the tour starts only on a home
    // that is still shown.
    connect(this, &TechnicianHomeViewModel::tourMayStart, this, &TechnicianHomeViewModel::startTour);
}

QVariantList TechnicianHomeViewModel::destinations() const
{
    const int selected = selectedIndex();
    QVariantList result;
    const QList<TechnicianNavEntry> &entries = visibleTechnicianEntries();
    for (int i = 0; i < entries.size(); ++i) {
        const TechnicianNavEntry &entry = entries[i];
        result.append(
            QVariantMap{{QStringLiteral("icon"), i == selected ? entry.selectedIcon : entry.icon},
                        {QStringLiteral("label"), technicianSectionLabel(m_localizer.catalogue(), entry.id)},
                        {QStringLiteral("anchor"), technicianNavAnchorId(entry.id)},
                        {QStringLiteral("page"), sectionPage(i)}});
    }
    return result;
}

int TechnicianHomeViewModel::sectionCount() const
{
    return static_cast<int>(visibleTechnicianEntries().size());
}

int TechnicianHomeViewModel::selectedIndex() const
{
    // The stored index is clamped on reading and left as it is in the provider, so a value outside
    // the shown sections still selects one of them.
    return ShellChrome::clampIndex(m_container.read(technicianShellTabIndexProvider), sectionCount());
}

QVariantList TechnicianHomeViewModel::pinnedDestinations() const
{
    QVariantList pinned;
    // The attendance section may not be among the shown ones; the list is then empty and nothing
    // is pinned.
    if (const std::optional<int> attendance = technicianScreenIndexOf(TechnicianScreenId::presenze)) {
        pinned.append(*attendance);
    }
    return pinned;
}

QString TechnicianHomeViewModel::moreText() const
{
    return m_localizer.catalogue().commonMore();
}

void TechnicianHomeViewModel::select(int index)
{
    // An index outside the shown sections is ignored: with four sections, 0 to 3 are stored while
    // -1 and 4 leave the selection alone.
    if (index >= 0 && index < sectionCount()) {
        m_container.notifier(technicianShellTabIndexProvider).setState(index);
    }
}

const TechnicianSectionMount *TechnicianHomeViewModel::mountAt(int index) const
{
    // The range is tested before the entry is indexed, so callers may pass any index and need only
    // handle null.
    return index >= 0 && index < sectionCount()
               ? sectionMountOf(m_mounts, visibleTechnicianEntries()[index].id)
               : nullptr;
}

QObject *TechnicianHomeViewModel::createSectionViewModel(int index, QObject *parent)
{
    const TechnicianSectionMount *mount = mountAt(index);
    if (!mount) {
        return nullptr;
    }
    QObject *viewModel = mount->viewModel(m_container, m_localizer, parent);
    // The page's parent owns it, not the QML engine.
    QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::CppOwnership);
    return viewModel;
}

QString TechnicianHomeViewModel::sectionPage(int index) const
{
    const TechnicianSectionMount *mount = mountAt(index);
    return mount ? mount->page : QString();
}

void TechnicianHomeViewModel::startUp()
{
    if (m_started) {
        return;
    }
    // Set before any work, so a second call during the device check can't start a second sequence.
    m_started = true;
    // The switcher outlives the home in the provider; it reaches the
    // container only, which outlives both.
    ProviderContainer *container = &m_container;
    m_container.notifier(tourNavigatorProvider)
        .setState(tourNavigatorOf(
            [container](const QVariant &section) { return navigateTechnicianTour(*container, section); }));
    // The coroutine gets a QPointer because the home may be destroyed while the device check is
    // suspended.
    UncaughtErrors::runDetached(runStartUp(this));
}

void TechnicianHomeViewModel::startTour()
{
    // At once: the home's first frame is long past; a failure is printed.
    TourAutoStart::scheduleTourStartup(m_container, technicianTour(), nullptr);
}

QCoro::Task<void> TechnicianHomeViewModel::runStartUp(QPointer<TechnicianHomeViewModel> self)
{
    // An earlier home of this run already dealt with the wizard, so only the tour is left. Until
    // the first co_await the home is certainly alive, as a QCoro task starts running inside the
    // call that creates it.
    if (s_wizardHandled) {
        emit self->tourMayStart();
        co_return;
    }
    const std::optional<UserScope> scope = UserScope::of(self->m_container.read(sessionProvider));
    if (!scope) {
        s_wizardHandled = true;
        emit self->tourMayStart();
        co_return;
    }
    bool skip = true;
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> checking = DevicePermissionsHelper::shouldSkipOnboarding(*scope);
        skip = co_await std::move(checking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Nothing to offer on a device that cannot tell: handled for this run.
        qDebug().noquote()
            << QStringLiteral("[Permessi] verifica non riuscita: %1").arg(UncaughtErrors::describe(failure));
        skip = true;
    }
    // Set before the check for a destroyed home: once the device has answered, a later home goes
    // straight to the tour, even if this one is gone.
    s_wizardHandled = true;
    if (!self) {
        co_return;
    }
    if (skip) {
        emit self->tourMayStart();
        co_return;
    }
    // The wizard is a child of the home, so it is destroyed with it even if it never finishes.
    // tourMayStart is not emitted on this path until wizardClosed().
    auto *wizard = new TechnicianPermissionsWizardViewModel(*scope, self->m_localizer, self);
    QQmlEngine::setObjectOwnership(wizard, QQmlEngine::CppOwnership);
    connect(wizard, &TechnicianPermissionsWizardViewModel::finished, self,
            &TechnicianHomeViewModel::wizardClosed);
    self->m_wizard = wizard;
    emit self->permissionsWizardChanged();
}

void TechnicianHomeViewModel::wizardClosed()
{
    if (m_wizard) {
        // Deletion is deferred because this slot runs inside the wizard's own finished signal;
        // deleting it here would destroy an object whose method is still on the stack.
        m_wizard->deleteLater();
    }
    // Cleared by hand, since the QPointer becomes null only when the deferred deletion happens and
    // the page reads the property on the signal below.
    m_wizard = nullptr;
    emit permissionsWizardChanged();
    emit tourMayStart();
}
