// The upload half of the document dialogs (the safety sheet's upload dialog,
// a client's documents dialog): the title, the picked file shown on its
// button, and the upload, which starts only with a title that is not blank
// and a picked file and is busy while it runs, so that a second press stores
// nothing more. A failed upload keeps the inputs for a retry and goes on to
// the uncaught-error handling (the read-only text for a company being
// deleted); any other failure also shows commonErrorWithDetail.
#pragma once

#include "core/utils/document_file_support.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class DocumentUploadForm : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    // The picked file's name, or docsChooseFile while none is picked.
    Q_PROPERTY(QString fileButtonText READ fileButtonText NOTIFY fileChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString fileButtonText() const;
    bool busy() const { return m_busy; }
    const std::optional<PickedDocumentFile> &picked() const { return m_picked; }

    // The open dialog for one pdf or image file; a file that comes back
    // replaces the picked one, a cancel changes nothing.
    Q_INVOKABLE void chooseFile();
    Q_INVOKABLE void upload();

signals:
    void titleChanged();
    void fileChanged();
    void busyChanged();

protected:
    DocumentUploadForm(Localizer &localizer, QObject *parent);

    // The store of the picked file under the trimmed title. The task must not
    // need this object: it may outlive the dialog.
    virtual QCoro::Task<> store(PickedDocumentFile file, QString title) = 0;
    // After a stored upload, while the dialog is still open.
    virtual void uploaded() = 0;
    // Empties the title and forgets the picked file.
    void clearInputs();

    Localizer &m_localizer;

private:
    static QCoro::Task<> pick(QPointer<DocumentUploadForm> form);
    static QCoro::Task<> runUpload(QPointer<DocumentUploadForm> form, QCoro::Task<> storing);
    void setBusy(bool busy);

    QString m_title;
    std::optional<PickedDocumentFile> m_picked;
    bool m_busy = false;
};
