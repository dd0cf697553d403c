/*
 * Turns the client's document stream into keyed rows and opens a document on a tap. Changes of the
 * stream, of the opening state and of the language all run through refresh(), which rebuilds the
 * rows and then emits changed(). The opening helper does the work of a tap and gets a callback
 * that marks an unread document as read.
 */
#include "features/documents/presentation/screens/client_documents_tab_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/documents/document_file.h"
#include "core/documents/document_providers.h"
#include "shared/document_views/document_view_support.h"

ClientDocumentsTabViewModel::ClientDocumentsTabViewModel(ProviderContainer &container, Localizer &localizer,
                                                         qint64 clientId, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_clientId(clientId),
      m_documents(new ProviderProperty(container, clientDocumentsProvider(clientId), this, DefaultToVariant{},
                                       document_view::streamErrorText(localizer))),
      m_opening(new DocumentOpening(container, localizer, this))
{
    // The rows model must exist before the first refresh(), which fills it at the end of the
    // constructor.
    m_rows = document_view::newClientDocumentRowsModel(this);
    connect(m_documents, &ProviderProperty::changed, this, &ClientDocumentsTabViewModel::refresh);
    connect(m_opening, &DocumentOpening::openingChanged, this, &ClientDocumentsTabViewModel::refresh);
    connect(&m_localizer, &Localizer::languageChanged, this, &ClientDocumentsTabViewModel::refresh);
    refresh();
}

QString ClientDocumentsTabViewModel::state() const
{
    // Emptiness is judged by the rows, not the stream, so the rows have to be current whenever
    // changed() is emitted.
    return document_view::listState(*m_documents, m_rows->count() == 0);
}

void ClientDocumentsTabViewModel::open(qint64 id, QQuickItem *view)
{
    const std::optional<ClientDocument> document = document_view::findDocument(*m_documents, id);
    // The id comes from a row on screen, and its document may have left the stream since.
    if (!document) {
        return;
    }
    // Stays default-constructed for a document already read, so no second mark is written.
    DocumentOpening::Opened markRead;
    if (!document->isReadByClient) {
        // The repository, not the view model: the mark is owed also when the
        // tab went while the document was opening.
        markRead = [repository = m_container.read(clientDocumentRepositoryProvider), id] {
            UncaughtErrors::runDetached(repository->markAsRead(id));
        };
    }
    m_opening->open(id, documentFileOf(*document), document->title, view, std::move(markRead));
}

void ClientDocumentsTabViewModel::refresh()
{
    // The rows carry translated texts and the opening flag, so they are rebuilt even when the
    // documents are the same.
    m_rows->setList(document_view::clientDocumentRows(
        m_localizer, m_documents->value().value<QList<ClientDocument>>(), *m_opening));
    emit changed();
}
