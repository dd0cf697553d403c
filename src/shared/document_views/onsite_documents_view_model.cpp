/*
 * Follows the technician-visible documents of one client and keeps them in a list model for QML.
 * Setting the client replaces the followed stream; a change in the stream or in the running
 * openings leads to refresh, which builds the full list of rows and leaves the model to find the
 * difference. A tap is looked up in the same stream and passed to DocumentOpening, whose signal
 * returns to refresh.
 */
#include "shared/document_views/onsite_documents_view_model.h"

#include "core/documents/document_file.h"
#include "core/documents/document_providers.h"
#include "shared/document_views/document_view_support.h"

OnsiteDocumentsViewModel::OnsiteDocumentsViewModel(ProviderContainer &container, Localizer &localizer,
                                                   QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_opening(new DocumentOpening(container, localizer, this))
{
    m_rows = document_view::newClientDocumentRowsModel(this);
    connect(m_opening, &DocumentOpening::openingChanged, this, &OnsiteDocumentsViewModel::refresh);
    connect(&m_localizer, &Localizer::languageChanged, this, &OnsiteDocumentsViewModel::changed);
}

void OnsiteDocumentsViewModel::setClientId(std::optional<qint64> clientId)
{
    if (clientId == m_clientId) {
        return;
    }
    m_clientId = clientId;
    // Deleting the old property also drops its connection, so no late result of the former client
    // reaches refresh. The pointer is cleared because refresh and open test it.
    delete m_documents;
    m_documents = nullptr;
    if (clientId) {
        m_documents =
            new ProviderProperty(m_container, clientDocumentsVisibleToTechnicianProvider(*clientId), this);
        connect(m_documents, &ProviderProperty::changed, this, &OnsiteDocumentsViewModel::refresh);
    }
    refresh();
}

void OnsiteDocumentsViewModel::open(qint64 id, QQuickItem *view)
{
    if (!m_documents) {
        return;
    }
    // Looked up at the tap, since the row may have left the stream meanwhile; then nothing opens.
    if (const std::optional<ClientDocument> document = document_view::findDocument(*m_documents, id)) {
        m_opening->open(id, documentFileOf(*document), document->title, view);
    }
}

void OnsiteDocumentsViewModel::refresh()
{
    // A failed stream shows nothing, not even the documents it gave before.
    const bool listed = m_documents && m_documents->hasValue() && !m_documents->hasError();
    m_rows->setList(listed ? document_view::clientDocumentRows(
                                 m_localizer, m_documents->value().value<QList<ClientDocument>>(), *m_opening)
                           : QVariantList());
    emit changed();
}
