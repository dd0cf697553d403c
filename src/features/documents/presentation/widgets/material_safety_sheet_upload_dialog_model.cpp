/*
 * Supplies the storing step of the upload form for safety sheets. Repository and company code are
 * read when the upload starts and handed by value to a free coroutine, which therefore never
 * touches the dialog and can finish after it has closed.
 */
#include "features/documents/presentation/widgets/material_safety_sheet_upload_dialog_model.h"

#include "core/documents/document_providers.h"
#include "core/session/session_providers.h"

namespace {

QCoro::Task<> storeSheet(std::shared_ptr<MaterialSafetySheetRepository> repository, QString companyCode,
                         PickedDocumentFile file, QString title)
{
    // The parameters live in the coroutine's frame, so repository and file last until the upload
    // ends. The resulting number is dropped, because the form expects a task without a value.
    QCoro::Task<qint64> uploading =
        repository->upload(file.bytes, companyCode, file.name, file.extension, title);
    co_await std::move(uploading);
}

} // namespace

MaterialSafetySheetUploadDialogModel::MaterialSafetySheetUploadDialogModel(ProviderContainer &container,
                                                                           Localizer &localizer, QObject *parent)
    : DocumentUploadForm(localizer, parent), m_container(container)
{
}

QCoro::Task<> MaterialSafetySheetUploadDialogModel::store(PickedDocumentFile file, QString title)
{
    return storeSheet(m_container.read(materialSafetySheetRepositoryProvider),
                      m_container.read(currentCompanyCodeProvider), std::move(file), std::move(title));
}
