/*
 * Turns three watched providers (tab index, session, pending legal documents) into the office
 * page's properties and change signals. The position in officeScreenEntries() identifies a
 * section, and one mount looked up by it gives both the page's path and its view model. A
 * selection makes a round trip: it is written to the tab provider, and the provider's change then
 * comes back as the page's signal. The guided tour needs the shell to be shown and the legal
 * documents to be settled, in either order; m_tourWaits and m_tourWindow hold the request until
 * both are true.
 */
#include "features/office/presentation/screens/office_shell_view_model.h"

#include "core/tour/tour_auto_start.h"
#include "core/tour/tour_navigator.h"
#include "features/tour/content/tour_routes.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/labels.h"
#include "core/legal/pending_legal_documents.h"
#include "core/router/section_pages.h"
#include "core/router/shell_navigation.h"
#include "core/session/session_providers.h"
#include "features/office/presentation/providers/office_repository_providers.h"
#include "features/office/presentation/screens/demo_data_seeding.h"
#include "features/office/presentation/screens/legal_update_view_model.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/shell_chrome.h"
#include "shared/widgets/view_model_handover.h"

#include <QVariantMap>

OfficeShellViewModel::OfficeShellViewModel(ProviderContainer &container, Localizer &localizer,
                                           OfficeSectionMounts mounts, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_mounts(std::move(mounts)),
      m_tabIndex(new ProviderProperty(container, officeShellTabIndexProvider, this)),
      m_session(new ProviderProperty(container, sessionProvider, this)),
      m_pendingLegal(new ProviderProperty(container, pendingLegalDocumentsProvider, this))
{
    connect(m_pendingLegal, &ProviderProperty::changed, this, &OfficeShellViewModel::legalGateChanged);
    // The same change can end the tour's wait: the list arrives empty, or the last document is
    // accepted.
    connect(m_pendingLegal, &ProviderProperty::changed, this, &OfficeShellViewModel::startTourWhenNoGate);
    connect(m_tabIndex, &ProviderProperty::changed, this, &OfficeShellViewModel::selectedIndexChanged);
    connect(m_session, &ProviderProperty::changed, this, &OfficeShellViewModel::sessionChanged);
    connect(&m_localizer, &Localizer::languageChanged, this, &OfficeShellViewModel::textsChanged);
    // A language change counts as a session change too, because userName() falls back to a
    // localized text.
    connect(&m_localizer, &Localizer::languageChanged, this, &OfficeShellViewModel::sessionChanged);

    // The report documents that could not be made before are made at the
    // start of each office session.
    UncaughtErrors::runDetached(generateOwedReports(container));
    // The sample data a new company asked for at sign-up.
    new DemoDataSeeding(container, companyCode(), this);
}

QCoro::Task<> OfficeShellViewModel::generateOwedReports(ProviderContainer &container)
{
    // Read inside the task: a repository that cannot be built (no backend
    // client yet) is reported as the task's failure, not thrown at the page.
    const std::shared_ptr<OfficeInterventionRepository> repository =
        container.read(officeInterventionRepositoryProvider);
    // The local shared_ptr keeps the repository alive while the task is suspended. Neither the
    // container nor the view model is used after that point, so the shell may close meanwhile.
    co_await repository->generateOwedReports(container.read(currentCompanyCodeProvider));
}

bool OfficeShellViewModel::legalGate() const
{
    // A missing list and an empty one both give false, so this answer alone cannot tell "none
    // pending" from "not known yet". startTourWhenNoGate() therefore asks loading() as well.
    const std::optional<QList<LegalDocument>> documents = rowsOf<LegalDocument>(m_pendingLegal);
    return documents && !documents->isEmpty();
}

QObject *OfficeShellViewModel::createLegalUpdateViewModel(QObject *parent)
{
    return new LegalUpdateViewModel(m_container, m_localizer,
                                    rowsOf<LegalDocument>(m_pendingLegal).value_or(QList<LegalDocument>{}),
                                    parent);
}

QString OfficeShellViewModel::title() const
{
    return m_localizer.catalogue().areaOffice();
}

QVariantList OfficeShellViewModel::destinations() const
{
    // The position in the result is the index that select(), sectionPage() and
    // createSectionViewModel() take, so nothing is filtered or reordered here. A section without a
    // mount keeps its place, with an empty page.
    QVariantList result;
    const QList<OfficeScreenEntry> &entries = officeScreenEntries();
    for (int i = 0; i < entries.size(); ++i) {
        result.append(
            QVariantMap{{QStringLiteral("icon"), entries[i].icon},
                        {QStringLiteral("label"), officeSectionLabel(m_localizer.catalogue(), entries[i].id)},
                        {QStringLiteral("anchor"), officeNavAnchorId(entries[i].id)},
                        {QStringLiteral("page"), sectionPage(i)}});
    }
    return result;
}

int OfficeShellViewModel::sectionCount() const
{
    return static_cast<int>(officeScreenEntries().size());
}

int OfficeShellViewModel::selectedIndex() const
{
    // Clamped on reading only: the provider keeps the number it was given.
    return ShellChrome::clampIndex(m_container.read(officeShellTabIndexProvider), sectionCount());
}

QString OfficeShellViewModel::userName() const
{
    const std::optional<AppSession> session = m_container.read(sessionProvider);
    // Trimmed for the test only: a name made of blanks gives way to the area name, while a real
    // name is returned with its blanks.
    if (session && !session->displayName.trimmed().isEmpty()) {
        return session->displayName;
    }
    return m_localizer.catalogue().areaOffice();
}

QString OfficeShellViewModel::companyCode() const
{
    const std::optional<AppSession> session = m_container.read(sessionProvider);
    return session ? session->companyCode : QString();
}

QString OfficeShellViewModel::signOutText() const
{
    return m_localizer.catalogue().commonSignOut();
}

QString OfficeShellViewModel::moreText() const
{
    return m_localizer.catalogue().commonMore();
}

void OfficeShellViewModel::select(int index)
{
    // An index outside the range is dropped, not clamped: with five sections 0 to 4 pass, and 5 or
    // -1 change nothing.
    if (index >= 0 && index < sectionCount()) {
        m_container.notifier(officeShellTabIndexProvider).setState(index);
    }
}

const OfficeSectionMount *OfficeShellViewModel::mountAt(int index) const
{
    // The range is tested before the entries are indexed. Null means either a bad index or a
    // section without a mount, and the callers treat both alike.
    return index >= 0 && index < sectionCount() ? sectionMountOf(m_mounts, officeScreenEntries()[index].id)
                                                : nullptr;
}

QObject *OfficeShellViewModel::createSectionViewModel(int index, QObject *parent)
{
    const OfficeSectionMount *mount = mountAt(index);
    if (!mount) {
        return nullptr;
    }
    return sectionPageViewModel(mount->viewModel(m_container, m_localizer, parent));
}

void OfficeShellViewModel::handOverSectionViewModel(QObject *viewModel, QObject *page)
{
    handOverViewModel(viewModel, page);
}

QString OfficeShellViewModel::sectionPage(int index) const
{
    const OfficeSectionMount *mount = mountAt(index);
    return mount ? mount->page : QString();
}

void OfficeShellViewModel::shown(QQuickWindow *window)
{
    // The function stays in the provider after this call, so it holds the container's address and
    // not `this`, which may be gone when the tour switches sections.
    ProviderContainer *container = &m_container;
    m_container.notifier(tourNavigatorProvider)
        .setState(tourNavigatorOf(
            [container](const QVariant &section) { return navigateOfficeTour(*container, section); }));
    // Window and flag are set before the check, which may schedule the tour within this very call.
    m_tourWindow = window;
    m_tourWaits = true;
    startTourWhenNoGate();
}

void OfficeShellViewModel::startTourWhenNoGate()
{
    // Over the legal gate the tour would show no section, and pressing
    // through it would save it as completed or skipped: it waits until the
    // documents are known to be none, or accepted.
    if (!m_tourWaits || m_pendingLegal->loading() || legalGate()) {
        return;
    }
    // Cleared first, so that later changes of the documents schedule nothing more; another shown()
    // sets it again.
    m_tourWaits = false;
    TourAutoStart::scheduleTourStartup(m_container, officeTour(), m_tourWindow);
}
