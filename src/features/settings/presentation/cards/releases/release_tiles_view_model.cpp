/*
 * Joins three provider sources, the releases, the upload queue and the progress map, into one row
 * per release. A change in any of them rebuilds the whole row list, which the model receives keyed
 * by id; the loading, error and empty states depend on the list alone. Status texts and dates are
 * written into the rows as finished strings, so a language change needs a rebuild as well.
 * Deletion goes through the repository and leaves the rows alone until a source changes.
 */
#include "release_tiles_view_model.h"

#include "core/cloud/supabase_storage_service_provider.h"
#include "core/i18n/describe_error.h"
#include "core/i18n/view_dates.h"
#include "features/settings/domain/upload_state.h"
#include "features/settings/presentation/providers/app_release_providers.h"
#include "features/settings/presentation/widgets/card_write.h"
#include "l10n/generated/app_localizations.h"
#include "release_rows.h"
#include "upload_status_line.h"

ReleaseTilesViewModel::ReleaseTilesViewModel(ProviderContainer &container, Localizer &localizer,
                                             QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_list(new ProviderProperty(container, appReleasesProvider, this, DefaultToVariant(),
                                  localizedErrorText(localizer))),
      m_queue(new ProviderProperty(container, pendingUploadsProvider, this)),
      m_progress(new ProviderProperty(container, uploadProgressProvider, this)),
      m_rows(new KeyedListModel({QStringLiteral("id"), QStringLiteral("icon"), QStringLiteral("title"),
                                 QStringLiteral("detail"), QStringLiteral("note"),
                                 QStringLiteral("statusIcon"), QStringLiteral("statusColor"),
                                 QStringLiteral("statusText"), QStringLiteral("barShown"),
                                 QStringLiteral("barIndeterminate"), QStringLiteral("barValue")},
                                QStringLiteral("id"), this))
{
    for (ProviderProperty *source : {m_list, m_queue, m_progress}) {
        connect(source, &ProviderProperty::changed, this, &ReleaseTilesViewModel::refresh);
    }
    // Connected after refresh, and Qt calls slots in the order of connection, so the rows are
    // current when stateChanged goes out.
    connect(m_list, &ProviderProperty::changed, this, &ReleaseTilesViewModel::stateChanged);
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        // Rows first: their status texts and dates are still in the old language until this runs.
        refresh();
        emit textsChanged();
        emit stateChanged();
    });
    // Takes in what the providers already hold; the connections above report later changes only.
    refresh();
}

ReleaseTilesViewModel::~ReleaseTilesViewModel() = default;

void ReleaseTilesViewModel::refresh()
{
    // An empty queue and map while they load.
    const auto queue = m_queue->value().value<QList<PendingUpload>>();
    const auto progress = m_progress->value().value<SupabaseStorageService::ProgressMap>();
    const AppDates dates = viewDates(m_localizer);
    QList<QVariantMap> rows;
    for (const AppRelease &release : m_list->value().value<QList<AppRelease>>()) {
        // The status line supplies the six status and bar keys, and the five inserted below
        // complete the eleven roles of the model. The queue and progress are matched to the
        // release by its remote path.
        QVariantMap row = UploadStatusLine::of(m_localizer.catalogue(),
                                               UploadState::of(release.remoteStoragePath, queue, progress,
                                                               release.fileReadyAt.has_value()))
                              .toVariant();
        row.insert(QStringLiteral("id"), release.id);
        row.insert(QStringLiteral("icon"), release_rows::platformIcon(release.platform));
        row.insert(QStringLiteral("title"), release_rows::title(release));
        row.insert(QStringLiteral("detail"),
                   release.fileName + QStringLiteral(" · ") + dates.date(release.uploadedAt));
        row.insert(QStringLiteral("note"), release.note.value_or(QString()).trimmed());
        rows.append(row);
    }
    m_rows->setRows(rows);
}

bool ReleaseTilesViewModel::loading() const
{
    // False as soon as there is a value or an error, so a held list is not replaced by a loading
    // state.
    return !m_list->hasValue() && !m_list->hasError();
}

QString ReleaseTilesViewModel::errorText() const
{
    return m_list->hasValue() ? QString() : m_list->error();
}

bool ReleaseTilesViewModel::empty() const
{
    // A list that is loading or has failed is not empty; without the hasValue check its missing
    // value would convert to an empty list and count as one.
    return m_list->hasValue() && m_list->value().value<QList<AppRelease>>().isEmpty();
}

QString ReleaseTilesViewModel::deleteBody(qint64 id) const
{
    for (const AppRelease &release : m_list->value().value<QList<AppRelease>>()) {
        if (release.id == id) {
            // The same title as in the row, so the confirmation names the release as the operator
            // sees it.
            return m_localizer.catalogue().releasesDeleteBody(release_rows::title(release));
        }
    }
    return {};
}

// The callback has nothing to do, because the row leaves when the releases provider reports its
// new list.
void ReleaseTilesViewModel::deleteRelease(qint64 id)
{
    // A cloud deletion that cannot be sent is queued; only a local failure
    // reaches the snack bar.
    runCardWrite(this, m_localizer, m_container.read(appReleaseRepositoryProvider)->remove(id), [](bool) {});
}

// Each call makes a new model. Being its parent, this object keeps it from the QML garbage
// collector and deletes it at the latest with itself.
ReleaseUploadDialogModel *ReleaseTilesViewModel::newUploadDialog()
{
    return new ReleaseUploadDialogModel(m_container, m_localizer, this);
}
