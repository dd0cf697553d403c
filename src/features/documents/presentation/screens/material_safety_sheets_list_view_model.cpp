/*
 * Shows a stream of safety sheets as keyed rows and opens the one tapped. The stream, the opening
 * helper and the localizer each trigger refresh(), which replaces the rows and then emits
 * changed() so that state() is read against the new rows. Subclasses reuse find() to get from a
 * row's id back to its sheet, and override emptyText() for their own wording.
 */
#include "features/documents/presentation/screens/material_safety_sheets_list_view_model.h"

#include "core/documents/document_file.h"
#include "core/documents/document_providers.h"
#include "core/utils/document_file_support.h"
#include "shared/document_views/document_view_support.h"

#include <QVariantMap>

MaterialSafetySheetsListViewModel::MaterialSafetySheetsListViewModel(ProviderContainer &container,
                                                                     Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_sheets(new ProviderProperty(container, materialSafetySheetsProvider, this, DefaultToVariant{},
                                    document_view::streamErrorText(localizer))),
      m_opening(new DocumentOpening(container, localizer, this))
{
    connect(m_sheets, &ProviderProperty::changed, this, &MaterialSafetySheetsListViewModel::refresh);
    connect(m_opening, &DocumentOpening::openingChanged, this, &MaterialSafetySheetsListViewModel::refresh);
    connect(&m_localizer, &Localizer::languageChanged, this, &MaterialSafetySheetsListViewModel::refresh);
    // m_rows has a default initializer in the class, so it already exists here. This first call
    // fills the rows with whatever the provider holds at construction.
    refresh();
}

QString MaterialSafetySheetsListViewModel::state() const
{
    return document_view::listState(*m_sheets, m_rows->count() == 0);
}

QString MaterialSafetySheetsListViewModel::emptyText() const
{
    return m_localizer.catalogue().sdsNoneAvailable();
}

void MaterialSafetySheetsListViewModel::open(qint64 id, QQuickItem *view)
{
    // A sheet that has left the list since the row was drawn is not found, and the tap does
    // nothing.
    if (const std::optional<CompanyMaterialSafetySheet> sheet = find(id)) {
        m_opening->open(id, documentFileOf(*sheet), sheet->title, view);
    }
}

std::optional<CompanyMaterialSafetySheet> MaterialSafetySheetsListViewModel::find(qint64 id) const
{
    for (const CompanyMaterialSafetySheet &sheet :
         m_sheets->value().value<QList<CompanyMaterialSafetySheet>>()) {
        if (sheet.id == id) {
            // Returned as a copy, so the caller's sheet stays valid when the stream delivers a new
            // list.
            return sheet;
        }
    }
    return std::nullopt;
}

void MaterialSafetySheetsListViewModel::refresh()
{
    QList<QVariantMap> rows;
    for (const CompanyMaterialSafetySheet &sheet :
         m_sheets->value().value<QList<CompanyMaterialSafetySheet>>()) {
        // The keys must match the roles given to m_rows in the header; "id" is also the key by
        // which the model tells rows apart.
        rows.append(QVariantMap{
            {QStringLiteral("id"), sheet.id},
            {QStringLiteral("title"), sheet.title},
            {QStringLiteral("fileName"), sheet.fileName},
            {QStringLiteral("subtitle"),
             document_view::nameAndDate(m_localizer, sheet.fileName, sheet.uploadedAt)},
            {QStringLiteral("icon"), iconForDocumentFileType(sheet.fileType)},
            {QStringLiteral("opening"), m_opening->isOpening(sheet.id)},
        });
    }
    // Rows first, signal second: state() counts the rows, and in the other order a first sheet
    // would still be reported as "empty".
    m_rows->setRows(rows);
    emit changed();
}
