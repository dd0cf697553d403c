/*
 * Turns the fixed list of operator sections into navigation data and connects it with the tab
 * index held in the provider container. A choice in the navigation and a step of the tour both
 * write that provider, and m_tabIndex reports the change back as selectedIndexChanged, so the view
 * model holds no index of its own. Pages and their view models are looked up by section id among
 * the mounts, while callers address sections by position. Once the window is about to show a
 * frame, the shell registers its section switcher and then starts the tour.
 */
#include "features/superadmin/presentation/screens/super_admin_shell_view_model.h"

#include "core/database/sql/enum_traits.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/router/section_pages.h"
#include "shared/widgets/view_model_handover.h"
#include "core/session/app_role.h"
#include "core/tour/tour_anchor_id.h"
#include "core/tour/tour_auto_start.h"
#include "core/tour/tour_navigator.h"
#include "features/superadmin/presentation/super_admin_sections.h"
#include "features/tour/content/tour_routes.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/shell_chrome.h"

#include <QVariantMap>

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a section is added. The empty string after it covers a value outside the listed cases.
QString sectionLabel(const AppLocalizations &texts, SuperAdminScreenId id)
{
    switch (id) {
    case SuperAdminScreenId::licenzeDitte:
        return texts.sectionCompanyLicenses();
    case SuperAdminScreenId::segnalazioni:
        return texts.sectionProblemReports();
    case SuperAdminScreenId::sicurezzaCompliance:
        return texts.sectionSecurityCompliance();
    case SuperAdminScreenId::impostazioni:
        return texts.sectionSettings();
    }
    return {};
}

} // namespace

const QList<SuperAdminScreenEntry> &superAdminEntries()
{
    // The order must match superAdminSections(): navigateSuperAdminTour takes a position from that
    // list, while mountAt and destinations use it in this one. For example, impostazioni is at 3
    // in both; moving it in one list alone would make the tour open another section.
    static const QList<SuperAdminScreenEntry> entries{
        {SuperAdminScreenId::licenzeDitte, QStringLiteral("domain")},
        {SuperAdminScreenId::segnalazioni, QStringLiteral("report_problem")},
        {SuperAdminScreenId::sicurezzaCompliance, QStringLiteral("verified_user")},
        {SuperAdminScreenId::impostazioni, QStringLiteral("settings")},
    };
    return entries;
}

bool navigateSuperAdminTour(ProviderContainer &container, const QVariant &target)
{
    // The type must match exactly, because QVariant could otherwise convert or fall back to a
    // default value and select a wrong section. A plain int 2 is therefore refused, although it is
    // a valid position.
    if (target.metaType() != QMetaType::fromType<SuperAdminScreenId>()) {
        return false;
    }
    const std::optional<int> index = superAdminScreenIndexOf(target.value<SuperAdminScreenId>());
    if (!index) {
        return false;
    }
    container.notifier(superAdminShellTabIndexProvider).setState(*index);
    return true;
}

SuperAdminShellViewModel::SuperAdminShellViewModel(ProviderContainer &container, Localizer &localizer,
                                                   SuperAdminSectionMounts mounts, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_mounts(std::move(mounts)),
      m_tabIndex(new ProviderProperty(container, superAdminShellTabIndexProvider, this))
{
    connect(m_tabIndex, &ProviderProperty::changed, this, &SuperAdminShellViewModel::selectedIndexChanged);
    connect(&m_localizer, &Localizer::languageChanged, this, &SuperAdminShellViewModel::textsChanged);
}

QString SuperAdminShellViewModel::title() const
{
    return m_localizer.catalogue().areaSuperAdmin();
}

QVariantList SuperAdminShellViewModel::destinations() const
{
    // Built anew on each call, so the labels come from the current catalogue; textsChanged makes
    // QML read the list again after a change of language.
    QVariantList result;
    const QList<SuperAdminScreenEntry> &entries = superAdminEntries();
    for (int i = 0; i < entries.size(); ++i) {
        result.append(QVariantMap{
            {QStringLiteral("icon"), entries[i].icon},
            {QStringLiteral("label"), sectionLabel(m_localizer.catalogue(), entries[i].id)},
            {QStringLiteral("anchor"), TourAnchorId::navItem(AppRole::superAdmin, entries[i].id).value()},
            {QStringLiteral("page"), sectionPage(i)}});
    }
    return result;
}

int SuperAdminShellViewModel::sectionCount() const
{
    return static_cast<int>(superAdminEntries().size());
}

int SuperAdminShellViewModel::selectedIndex() const
{
    // Clamping affects only the value returned; the index stored in the provider stays as it is.
    return ShellChrome::clampIndex(m_container.read(superAdminShellTabIndexProvider), sectionCount());
}

QString SuperAdminShellViewModel::userName() const
{
    return m_localizer.catalogue().superAdminDisplayName();
}

QString SuperAdminShellViewModel::signOutText() const
{
    return m_localizer.catalogue().commonSignOut();
}

QString SuperAdminShellViewModel::moreText() const
{
    return m_localizer.catalogue().commonMore();
}

void SuperAdminShellViewModel::select(int index)
{
    // With four sections 0 to 3 are accepted, and -1 or 4 leaves the selection alone. No signal is
    // emitted here, since the provider's change comes back through m_tabIndex.
    if (index >= 0 && index < sectionCount()) {
        m_container.notifier(superAdminShellTabIndexProvider).setState(index);
    }
}

const SuperAdminSectionMount *SuperAdminShellViewModel::mountAt(int index) const
{
    // The range is tested before the list is indexed, so the callers can pass an index from QML
    // unchecked and handle null as "no mount".
    return index >= 0 && index < sectionCount() ? sectionMountOf(m_mounts, superAdminEntries()[index].id)
                                                : nullptr;
}

QObject *SuperAdminShellViewModel::createSectionViewModel(int index, QObject *parent)
{
    const SuperAdminSectionMount *mount = mountAt(index);
    // A mount may come without a maker, and calling an empty std::function would throw.
    if (!mount || !mount->viewModel) {
        return nullptr;
    }
    return sectionPageViewModel(mount->viewModel(m_container, m_localizer, parent));
}

void SuperAdminShellViewModel::handOverSectionViewModel(QObject *viewModel, QObject *page)
{
    handOverViewModel(viewModel, page);
}

QString SuperAdminShellViewModel::sectionPage(int index) const
{
    const SuperAdminSectionMount *mount = mountAt(index);
    return mount ? mount->page : QString();
}

void SuperAdminShellViewModel::shown(QQuickWindow *window)
{
    // Without a window there is no frame to wait for, so the tour starts at once.
    if (!window) {
        startTour();
        return;
    }
    // The view model as the context: a shell gone before its first frame
    // neither takes the switcher nor starts the tour.
    connect(window, &QQuickWindow::afterAnimating, this, &SuperAdminShellViewModel::startTour,
            Qt::SingleShotConnection);
    // Asks for a frame, since an idle window might not draw another by itself. The connection is
    // made first so that this frame's signal is caught; afterAnimating is emitted on the GUI
    // thread, where startTour may touch the view model.
    window->update();
}

void SuperAdminShellViewModel::startTour()
{
    // The switcher captures the container rather than this view model, so it can still be called
    // after the shell is gone, as long as the container lives. It is registered before the tour
    // starts, so that the first step can already change section.
    ProviderContainer *container = &m_container;
    m_container.notifier(tourNavigatorProvider)
        .setState(tourNavigatorOf(
            [container](const QVariant &section) { return navigateSuperAdminTour(*container, section); }));
    UncaughtErrors::runDetached(TourAutoStart::maybeStart(m_container, superAdminTour()));
}
