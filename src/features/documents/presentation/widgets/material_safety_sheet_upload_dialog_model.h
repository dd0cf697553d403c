// Backs the upload dialog of a safety sheet (MaterialSafetySheetUploadDialog):
// the title and the picked file of DocumentUploadForm; a stored sheet closes
// the dialog.
#pragma once

#include "core/providers/provider_container.h"
#include "shared/document_views/document_upload_form.h"

#include <QtQml/qqmlregistration.h>

class MaterialSafetySheetUploadDialogModel : public DocumentUploadForm {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office's safety sheets screen")

public:
    // The container and the localizer must outlive the model.
    MaterialSafetySheetUploadDialogModel(ProviderContainer &container, Localizer &localizer,
                                         QObject *parent = nullptr);

    // The dialog has closed: the model goes.
    Q_INVOKABLE void dispose() { deleteLater(); }

signals:
    // The dialog is to close.
    void closeRequested();

protected:
    QCoro::Task<> store(PickedDocumentFile file, QString title) override;
    void uploaded() override { emit closeRequested(); }

private:
    ProviderContainer &m_container;
};
