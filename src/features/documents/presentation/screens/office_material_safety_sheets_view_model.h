// Backs OfficeMaterialSafetySheetsScreen, the office's safety sheets
// section: the list of MaterialSafetySheetsListViewModel (its rows with the
// file name and upload date), the upload dialog and deletion after a
// confirmation.
#pragma once

#include "features/documents/presentation/screens/material_safety_sheets_list_view_model.h"
#include "features/documents/presentation/widgets/material_safety_sheet_upload_dialog_model.h"

class OfficeMaterialSafetySheetsViewModel : public MaterialSafetySheetsListViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office shell")

public:
    // The container and the localizer must outlive the view model.
    OfficeMaterialSafetySheetsViewModel(ProviderContainer &container, Localizer &localizer,
                                        QObject *parent = nullptr);

    QString emptyText() const override;

    // A new upload dialog's model, owned by the dialog (dispose()).
    Q_INVOKABLE MaterialSafetySheetUploadDialogModel *createUploadDialog();
    // docsDeleteBody with the sheet's title.
    Q_INVOKABLE QString deleteBody(qint64 id) const;
    // After the confirmation's yes: the row goes here and in the cloud.
    Q_INVOKABLE void deleteSheet(qint64 id);
};
