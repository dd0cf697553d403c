// Backs ReleaseUploadDialog, the operator's upload of a new installer: the
// platform (Windows first), the version, the notes and the picked file, and
// the upload, which starts only with a version that is not blank and a file.
// A recorded and queued release closes the dialog and shows
// releasesUploadStarted; an upload that fails before the release is queued,
// or a pick that fails (too large, unreadable), keeps the dialog with its
// values and the file picked before, and shows the error in the dialog.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "features/settings/data/app_release_files.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

class ReleaseUploadDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the operator's release rows")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    // "Windows Desktop" and "Android", in this order.
    Q_PROPERTY(QStringList platforms READ platforms CONSTANT)
    Q_PROPERTY(int platformIndex READ platformIndex WRITE setPlatformIndex NOTIFY platformIndexChanged)
    Q_PROPERTY(QString version READ version WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    // The picked file's name, or releasesChooseFile while none is picked.
    Q_PROPERTY(QString fileText READ fileText NOTIFY fileChanged)
    Q_PROPERTY(bool filePicked READ filePicked NOTIFY fileChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
    // commonErrorWithDetail of the last failed pick or upload; "" without.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    // How long the snack bar of a started upload shows.
    static constexpr int kStartedSnackBarMs = 6000;

    // The container and the localizer must outlive the model.
    ReleaseUploadDialogModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QStringList platforms() const;
    int platformIndex() const { return static_cast<int>(m_platform); }
    void setPlatformIndex(int index);
    AppReleasePlatform platform() const { return m_platform; }
    QString version() const { return m_version; }
    void setVersion(const QString &version);
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes);
    QString fileText() const;
    bool filePicked() const { return m_file.has_value(); }
    bool uploading() const { return m_uploading; }
    QString errorText() const;

    // The open dialog for one installer; a cancel keeps the file picked
    // before, and so does a pick that fails.
    Q_INVOKABLE void chooseFile();
    Q_INVOKABLE void upload();
    // The dialog has closed: the model goes.
    Q_INVOKABLE void dispose() { deleteLater(); }

signals:
    void textsChanged();
    void platformIndexChanged();
    void versionChanged();
    void notesChanged();
    void fileChanged();
    void uploadingChanged();
    void errorTextChanged();
    // The dialog is to close.
    void closeRequested();

private:
    static QCoro::Task<> pick(QPointer<ReleaseUploadDialogModel> model);
    static QCoro::Task<> send(QPointer<ReleaseUploadDialogModel> model);
    void setUploading(bool uploading);
    void setError(std::exception_ptr error);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    AppReleasePlatform m_platform = AppReleasePlatform::windows;
    QString m_version;
    QString m_notes;
    std::optional<PickedReleaseFile> m_file;
    bool m_uploading = false;
    bool m_picking = false;
    // The last failed pick or upload, told in the language of the moment.
    std::exception_ptr m_error;
};
