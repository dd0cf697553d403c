/*
 * Adds the office's actions to the inherited sheet list: a dialog model for uploads, the
 * confirmation text and the deletion. The rows are never edited here; they change when the
 * inherited stream reports new sheets.
 */
#include "features/documents/presentation/screens/office_material_safety_sheets_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/documents/document_providers.h"

#include <QQmlEngine>

OfficeMaterialSafetySheetsViewModel::OfficeMaterialSafetySheetsViewModel(ProviderContainer &container,
                                                                         Localizer &localizer, QObject *parent)
    : MaterialSafetySheetsListViewModel(container, localizer, parent)
{
}

QString OfficeMaterialSafetySheetsViewModel::emptyText() const
{
    return m_localizer.catalogue().sdsNoneUploaded();
}

MaterialSafetySheetUploadDialogModel *OfficeMaterialSafetySheetsViewModel::createUploadDialog()
{
    auto *dialog = new MaterialSafetySheetUploadDialogModel(m_container, m_localizer, this);
    // The QML engine can take over objects that an invokable returns. C++ ownership leaves the end
    // to dispose(), or to this view model as the parent.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    return dialog;
}

QString OfficeMaterialSafetySheetsViewModel::deleteBody(qint64 id) const
{
    const std::optional<CompanyMaterialSafetySheet> sheet = find(id);
    // A sheet already gone from the list gives the question with an empty title.
    return m_localizer.catalogue().docsDeleteBody(sheet ? sheet->title : QString());
}

void OfficeMaterialSafetySheetsViewModel::deleteSheet(qint64 id)
{
    UncaughtErrors::runDetached(m_container.read(materialSafetySheetRepositoryProvider)->remove(id));
}
