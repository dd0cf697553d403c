/*
 * Rebuilds the download rows whenever the releases provider changes, then signals that the loading
 * and error states may have moved too. A click runs as a detached coroutine: it asks for the
 * backend client, opens the download and turns the outcome into a snack bar or silence. Since the
 * view model can go while that coroutine waits, m_alive serves as its sign of life.
 */
#include "app_releases_download_section_view_model.h"

#include "core/cloud/supabase_client_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "features/settings/data/app_release_files.h"
#include "features/settings/presentation/providers/app_release_providers.h"
#include "l10n/generated/app_localizations.h"
#include "release_rows.h"
#include "shared/widgets/scaffold_messenger.h"

AppReleasesDownloadSectionViewModel::AppReleasesDownloadSectionViewModel(ProviderContainer &container,
                                                                         Localizer &localizer,
                                                                         QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_list(new ProviderProperty(container, appReleasesProvider, this, DefaultToVariant(),
                                  localizedErrorText(localizer))),
      m_rows(new KeyedListModel({QStringLiteral("id"), QStringLiteral("icon"), QStringLiteral("title"),
                                 QStringLiteral("subtitle"), QStringLiteral("remotePath")},
                                QStringLiteral("id"), this))
{
    // The rows are set before the signal, so a handler of stateChanged already finds the new list.
    connect(m_list, &ProviderProperty::changed, this, [this] {
        refresh();
        emit stateChanged();
    });
    // The rows hold no text of the catalogue, so they are not rebuilt; stateChanged makes
    // errorText be read again in the new language.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        emit stateChanged();
    });
    refresh();
}

AppReleasesDownloadSectionViewModel::~AppReleasesDownloadSectionViewModel() = default;

bool AppReleasesDownloadSectionViewModel::loading() const
{
    return !m_list->hasValue() && !m_list->hasError();
}

QString AppReleasesDownloadSectionViewModel::errorText() const
{
    // A held list wins over an error, so the error text stands only where there are no rows to
    // show.
    return m_list->hasValue() ? QString() : m_list->error();
}

void AppReleasesDownloadSectionViewModel::refresh()
{
    QList<QVariantMap> rows;
    for (const AppRelease &release : m_list->value().value<QList<AppRelease>>()) {
        // A release without fileReadyAt has no file to fetch yet and gets no row.
        if (!release.fileReadyAt) {
            continue;
        }
        // A note of blanks counts as none: "  " trims to "" and the subtitle becomes the file
        // name.
        const QString note = release.note.value_or(QString()).trimmed();
        rows.append({{QStringLiteral("id"), release.id},
                     {QStringLiteral("icon"), release_rows::platformIcon(release.platform)},
                     {QStringLiteral("title"), release_rows::title(release)},
                     {QStringLiteral("subtitle"), note.isEmpty() ? release.fileName : note},
                     {QStringLiteral("remotePath"), release.remoteStoragePath}});
    }
    m_rows->setRows(rows);
}

void AppReleasesDownloadSectionViewModel::download(const QString &remotePath)
{
    UncaughtErrors::runDetached(runDownload(remotePath));
}

QCoro::Task<> AppReleasesDownloadSectionViewModel::runDownload(QString remotePath)
{
    const std::weak_ptr<char> alive = m_alive;
    const AsyncValue<std::shared_ptr<BackendClient>> backend = m_container.read(supabaseClientProvider);
    // Starting from failed means that a missing backend client ends in the offline message without
    // a request.
    AppReleaseDownloadOutcome outcome = AppReleaseDownloadOutcome::failed;
    if (backend.hasValue() && backend.value()) {
        QCoro::Task<AppReleaseDownloadOutcome> opening = openAppReleaseDownload(backend.value(), remotePath);
        outcome = co_await std::move(opening);
    }
    // The weak pointer expires with the view model; past this point m_localizer may be read only
    // if it is still there.
    if (alive.expired()) {
        co_return;
    }
    if (outcome == AppReleaseDownloadOutcome::refused) {
        showAppSnackBar(m_localizer.catalogue().releasesDownloadFailed());
    } else if (outcome == AppReleaseDownloadOutcome::failed) {
        showAppSnackBar(m_localizer.catalogue().releasesOffline());
    }
}
