// Backs the operator's release rows (_ReleaseTile with its _UploadStatusLine):
// every release, the newest first, with its platform, title, file name and
// upload date, note and the live state of its file transfer on this device,
// from the file queue's rows and the progress of running uploads; the state
// of the list (loading, its error); the deletion of a release once its
// confirmation is accepted; and the upload dialog's model.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "release_upload_dialog_model.h"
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
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // commonErrorWithDetail of the list's failure; "" without one.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    // The list is there and holds no release.
    Q_PROPERTY(bool empty READ empty NOTIFY stateChanged)

public:
    // The container and the localizer must outlive the view model.
    ReleaseTilesViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);
    ~ReleaseTilesViewModel() override;

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    KeyedListModel *releases() const { return m_rows; }
    bool loading() const;
    QString errorText() const;
    bool empty() const;

    // The delete button of a row: the page's delete action takes it.
    Q_INVOKABLE void requestDelete(qint64 id) { emit deleteRequested(id); }
    // releasesDeleteBody with the release's platform and version; "" for a
    // release no longer listed.
    Q_INVOKABLE QString deleteBody(qint64 id) const;
    // The confirmed deletion, here at once and in the cloud when it can.
    Q_INVOKABLE void deleteRelease(qint64 id);
    // The model of a new upload dialog, which disposes of it once it closes.
    Q_INVOKABLE ReleaseUploadDialogModel *newUploadDialog();

signals:
    void textsChanged();
    void stateChanged();
    void deleteRequested(qint64 id);

private:
    void refresh();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_list;
    ProviderProperty *m_queue;
    ProviderProperty *m_progress;
    KeyedListModel *m_rows;
};
