// Backs the operator's release rows (_ReleaseTile with its _UploadStatusLine):
// every release, the newest first, with its platform, title, file name and
// upload date, note and the live state of its file transfer on this device,
// from the file queue's rows and the progress of running uploads.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ReleaseTilesViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the operator's settings page")
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    // Rows: id, icon, title, detail, note, statusIcon, statusColor,
    // statusText, barShown, barIndeterminate, barValue.
    Q_PROPERTY(KeyedListModel *releases READ releases CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    ReleaseTilesViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);
    ~ReleaseTilesViewModel() override;

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    KeyedListModel *releases() const { return m_rows; }

    // The delete button of a row: the page's delete action takes it.
    Q_INVOKABLE void requestDelete(qint64 id) { emit deleteRequested(id); }

signals:
    void textsChanged();
    void deleteRequested(qint64 id);

private:
    void refresh();

    Localizer &m_localizer;
    ProviderProperty *m_list;
    ProviderProperty *m_queue;
    ProviderProperty *m_progress;
    KeyedListModel *m_rows;
};
