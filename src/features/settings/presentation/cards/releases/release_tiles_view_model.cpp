#include "release_tiles_view_model.h"

#include "core/cloud/supabase_storage_service_provider.h"
#include "core/i18n/view_dates.h"
#include "features/settings/domain/upload_state.h"
#include "features/settings/presentation/providers/app_release_providers.h"
#include "release_rows.h"
#include "upload_status_line.h"

ReleaseTilesViewModel::ReleaseTilesViewModel(ProviderContainer &container, Localizer &localizer,
                                             QObject *parent)
    : QObject(parent), m_localizer(localizer),
      m_list(new ProviderProperty(container, appReleasesProvider, this)),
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
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        refresh();
        emit textsChanged();
    });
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
