// What the update panel shows and what its buttons do.
#include "features/update/presentation/widgets/app_update_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/update/app_update_provider.h"

#include <cmath>

// Presents the update provider's state as texts and flags for a panel and sends its buttons back
// to the provider's notifier. Values are read afresh from state() on each call; the one thing kept
// here is whether the notes are open. Provider changes, language changes and toggled notes all
// emit the same changed signal, after which the panel reads everything again.
AppUpdateViewModel::AppUpdateViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_update(new ProviderProperty(container, appUpdateProvider, this))
{
    connect(m_update, &ProviderProperty::changed, this, [this] {
        // A panel that goes away forgets that its notes were open.
        if (!panelShown()) {
            m_notesExpanded = false;
        }
        emit changed();
    });
    connect(&m_localizer, &Localizer::languageChanged, this, &AppUpdateViewModel::changed);
}

AppUpdateState AppUpdateViewModel::state() const
{
    return m_update->value().value<AppUpdateState>();
}

// A dismissed update still shows while its phase is busy, so a running installation keeps its
// progress in view.
bool AppUpdateViewModel::panelShown() const
{
    const AppUpdateState s = state();
    return s.available && (!s.dismissed || isBusy(s.phase));
}

QString AppUpdateViewModel::title() const
{
    return texts().updateAvailableTitle();
}

QString AppUpdateViewModel::versionText() const
{
    const AppUpdateState s = state();
    return s.available ? texts().versionLabel(s.available->version, s.available->build) : QString();
}

QString AppUpdateViewModel::notes() const
{
    const AppUpdateState s = state();
    if (!s.available) {
        return QString();
    }
    // Keeps the part before the underscore: "it_IT" gives "it".
    const QString language = m_localizer.localeName().section(QLatin1Char('_'), 0, 0);
    return s.available->notesFor(language);
}

bool AppUpdateViewModel::notesShown() const
{
    // Open notes with no text for the language count as not shown.
    return m_notesExpanded && !notes().isEmpty();
}

bool AppUpdateViewModel::whatsNewShown() const
{
    return !notes().isEmpty();
}

QString AppUpdateViewModel::whatsNewText() const
{
    return texts().updateWhatsNew();
}

bool AppUpdateViewModel::progressShown() const
{
    return isBusy(state().phase);
}

bool AppUpdateViewModel::progressIndeterminate() const
{
    const AppUpdateState s = state();
    // Installing has no measured share even if a progress value is still present, and a download
    // without one cannot fill a bar.
    return s.phase == UpdatePhase::installing || !s.progress;
}

double AppUpdateViewModel::progressValue() const
{
    // The 0 stands in for an unknown progress; progressIndeterminate() tells that case from a real
    // 0.
    return state().progress.value_or(0.0);
}

QString AppUpdateViewModel::statusText() const
{
    const AppUpdateState s = state();
    switch (s.phase) {
    case UpdatePhase::idle:
        return QString();
    case UpdatePhase::downloading:
        // Progress is a share of 1, so 0.426 reads as 43 percent.
        return s.progress ? texts().updateDownloading(std::lround(*s.progress * 100))
                          : texts().updateDownloadingUnknown();
    case UpdatePhase::installing:
        return texts().updateInstalling();
    case UpdatePhase::failed:
        return texts().updateFailed();
    case UpdatePhase::corrupted:
        return texts().updateCorrupted();
    }
    // Reached only by a value outside the cases above; without a default label, compilers can warn
    // when a new phase is not handled.
    return QString();
}

bool AppUpdateViewModel::statusIsWarning() const
{
    const UpdatePhase phase = state().phase;
    return phase == UpdatePhase::failed || phase == UpdatePhase::corrupted;
}

bool AppUpdateViewModel::actionsShown() const
{
    return !isBusy(state().phase);
}

QString AppUpdateViewModel::laterText() const
{
    return texts().updateLater();
}

QString AppUpdateViewModel::installText() const
{
    // Any phase but idle gives the retry text, which matters after a failed or corrupted download;
    // in busy phases actionsShown() is false.
    return state().phase == UpdatePhase::idle ? texts().updateInstall() : texts().commonRetry();
}

void AppUpdateViewModel::toggleNotes()
{
    m_notesExpanded = !m_notesExpanded;
    // The flag is not part of the provider's state, so the change has to be announced here.
    emit changed();
}

void AppUpdateViewModel::dismiss()
{
    m_container.notifier(appUpdateProvider).dismiss();
}

void AppUpdateViewModel::install()
{
    // Returns at once; the progress and the outcome arrive through the provider's state.
    UncaughtErrors::runDetached(m_container.notifier(appUpdateProvider).install());
}
