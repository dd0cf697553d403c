/*
 * Joins one client's document list, watched through a provider, with the upload form it inherits
 * from. Changes of the list, of the document being opened and of the language all lead to
 * refresh(), which rebuilds the rows and then signals the view. Switching visibility and deleting
 * go to the repository as detached tasks and leave the rows alone, so these follow once the
 * provider reports a change. An upload takes the current visibility choice with it, and uploaded()
 * resets that choice together with the inputs.
 */
#include "shared/document_views/client_documents_dialog_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/documents/document_file.h"
#include "core/documents/document_providers.h"
#include "shared/document_views/document_view_support.h"
#include "shared/widgets/module_dialogs.h"

namespace {

// Takes its arguments by value and never touches the model, so an upload that is suspended does
// not depend on the dialog still being there.
QCoro::Task<> storeDocument(std::shared_ptr<ClientDocumentRepository> repository, Client client,
                            PickedDocumentFile file, QString title, bool visibleToTechnician)
{
    QCoro::Task<qint64> uploading = repository->upload(file.bytes, client.id, client.companyCode, file.name,
                                                       file.extension, title, visibleToTechnician);
    co_await std::move(uploading);
}

} // namespace

// Members initialise in the order of the header: m_client comes before m_documents because the
// provider is chosen by m_client.id, after the parameter has been moved from.
ClientDocumentsDialogModel::ClientDocumentsDialogModel(ProviderContainer &container, Localizer &localizer,
                                                       Client client, QObject *parent)
    : DocumentUploadForm(localizer, parent), m_container(container), m_client(std::move(client)),
      m_documents(new ProviderProperty(container, clientDocumentsProvider(m_client.id), this,
                                       DefaultToVariant{}, document_view::streamErrorText(localizer))),
      m_opening(new DocumentOpening(container, localizer, this))
{
    // The rows model must exist before the first refresh(), which fills it with whatever the
    // provider already holds.
    m_rows = document_view::newClientDocumentRowsModel(this);
    connect(m_documents, &ProviderProperty::changed, this, &ClientDocumentsDialogModel::refresh);
    connect(m_opening, &DocumentOpening::openingChanged, this, &ClientDocumentsDialogModel::refresh);
    connect(&m_localizer, &Localizer::languageChanged, this, &ClientDocumentsDialogModel::refresh);
    refresh();
}

QString ClientDocumentsDialogModel::titleText() const
{
    return m_localizer.catalogue().clientDocsTitle(m_client.name);
}

void ClientDocumentsDialogModel::setVisibleToTechnician(bool visible)
{
    if (visible != m_visibleToTechnician) {
        m_visibleToTechnician = visible;
        emit visibleToTechnicianChanged();
    }
}

QString ClientDocumentsDialogModel::listState() const
{
    // The row count decides between empty and filled, so the answer is current only after
    // refresh() has set the rows.
    return document_view::listState(*m_documents, m_rows->count() == 0);
}

void ClientDocumentsDialogModel::setDocumentVisible(qint64 id, bool visible)
{
    UncaughtErrors::runDetached(
        m_container.read(clientDocumentRepositoryProvider)->setVisibleToTechnician(id, visible));
}

void ClientDocumentsDialogModel::open(qint64 id, QQuickItem *view)
{
    // An id that is no longer in the list, such as a row just deleted, opens nothing.
    if (const std::optional<ClientDocument> document = document_view::findDocument(*m_documents, id)) {
        m_opening->open(id, documentFileOf(*document), document->title, view);
    }
}

QString ClientDocumentsDialogModel::deleteBody(qint64 id) const
{
    // For an id that is gone the text is still built, with an empty title.
    const std::optional<ClientDocument> document = document_view::findDocument(*m_documents, id);
    return m_localizer.catalogue().docsDeleteBody(document ? document->title : QString());
}

void ClientDocumentsDialogModel::deleteDocument(qint64 id)
{
    UncaughtErrors::runDetached(m_container.read(clientDocumentRepositoryProvider)->remove(id));
}

QCoro::Task<> ClientDocumentsDialogModel::store(PickedDocumentFile file, QString title)
{
    // The flag is copied at this call, so moving the switch during an upload does not change the
    // document on its way.
    return storeDocument(m_container.read(clientDocumentRepositoryProvider), m_client, std::move(file),
                         std::move(title), m_visibleToTechnician);
}

void ClientDocumentsDialogModel::uploaded()
{
    clearInputs();
    setVisibleToTechnician(false);
}

void ClientDocumentsDialogModel::refresh()
{
    // While the provider holds no list, the conversion gives an empty one and the rows are
    // cleared.
    m_rows->setList(document_view::clientDocumentRows(
        m_localizer, m_documents->value().value<QList<ClientDocument>>(), *m_opening));
    // Sent after the rows are set, because the title, the state and the error text are all read
    // again on this signal.
    emit listChanged();
}

QCoro::Task<> showClientDocumentsDialog(QQuickItem *context, ProviderContainer &ref, Localizer &localizer,
                                        Client client)
{
    auto *model = new ClientDocumentsDialogModel(ref, localizer, std::move(client));
    return runModuleDialog(QPointer<QQuickItem>(context), QStringLiteral("Vantoro.DocumentViews"),
                           QStringLiteral("ClientDocumentsDialog"), model, localizer,
                           QStringLiteral("Documenti"));
}
