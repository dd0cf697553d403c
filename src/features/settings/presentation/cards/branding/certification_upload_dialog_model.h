// Backs CertificationUploadDialog: the badge's title, the chosen image and
// the upload, which starts only with a title that is not blank and an
// image, and is busy while it runs (a second press stores nothing more). A
// stored badge closes the dialog; a failed upload keeps it open with its
// inputs (card_write.h tells what shows).
#pragma once

#include "core/providers/provider_container.h"
#include "l10n/localizer.h"
#include "platform/file_picker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class CertificationUploadDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the certifications card")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    // certificationsChooseImage, or certificationsImageChosen once an image
    // is chosen.
    Q_PROPERTY(QString chooseText READ chooseText NOTIFY imageChanged)
    Q_PROPERTY(bool imageChosen READ imageChosen NOTIFY imageChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)

public:
    // The container and the localizer must outlive the model.
    CertificationUploadDialogModel(ProviderContainer &container, Localizer &localizer,
                                   QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString chooseText() const;
    bool imageChosen() const { return m_image.has_value(); }
    bool uploading() const { return m_uploading; }

    // The open dialog for an image; a cancel keeps the earlier choice.
    Q_INVOKABLE void chooseImage();
    Q_INVOKABLE void upload();
    // The dialog has closed: the model goes.
    Q_INVOKABLE void dispose() { deleteLater(); }

signals:
    void textsChanged();
    void titleChanged();
    void imageChanged();
    void uploadingChanged();
    // The dialog is to close.
    void closeRequested();

private:
    static QCoro::Task<> pick(QPointer<CertificationUploadDialogModel> model);
    void setUploading(bool uploading);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    QString m_title;
    std::optional<PickedFile> m_image;
    bool m_uploading = false;
};
