/*
 * Turns followed documents into what the QML views show, and carries one document from tap to
 * result. A followed list becomes a state name and row maps. An opening marks its row's id, runs
 * as a detached coroutine that gets the file opened or falls back to the program's PDF view, then
 * clears the mark and shows a text if it failed. The marked ids flow back into the rows through
 * isOpening, so a view has to build its rows again on openingChanged.
 */
#include "shared/document_views/document_view_support.h"

#include "core/cloud/cloud_files.h"
#include "core/cloud/supabase_client_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "core/i18n/language_providers.h"
#include "core/i18n/view_dates.h"
#include "core/utils/document_file_support.h"
#include "shared/document_views/document_pdf_view_model.h"
#include "shared/widgets/module_dialogs.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QVariantMap>

namespace document_view {

ProviderProperty::ErrorText streamErrorText(Localizer &localizer)
{
    return localizedErrorText(localizer);
}

QString listState(const ProviderProperty &rows, bool empty)
{
    // Asked before the value, so a stream that failed after giving a list reads as "error" and not
    // as its earlier rows.
    if (rows.hasError()) {
        return QStringLiteral("error");
    }
    // `empty` counts only once a value has arrived: a caller that passes true for a list it has
    // not received yet still gets "loading".
    if (!rows.hasValue()) {
        return QStringLiteral("loading");
    }
    return empty ? QStringLiteral("empty") : QStringLiteral("list");
}

QString uploadDate(Localizer &localizer, const QDateTime &uploadedAt)
{
    return viewDates(localizer).date(uploadedAt);
}

QString nameAndDate(Localizer &localizer, const QString &fileName, const QDateTime &uploadedAt)
{
    return fileName + QStringLiteral(" · ") + uploadDate(localizer, uploadedAt);
}

} // namespace document_view

namespace {

// The file function of the backend client; while the client is still being
// prepared, one that reaches nothing (a cached file opens all the same, a
// download fails as offline).
std::shared_ptr<CloudFiles> filesOf(ProviderContainer &container)
{
    const AsyncValue<std::shared_ptr<BackendClient>> client = container.read(supabaseClientProvider);
    // The provider can have a value that is itself a null pointer, hence the second test.
    if (client.hasValue() && client.value()) {
        return CloudFiles::forBackend(client.value());
    }
    // The co_return after the throw is not reached but is what makes the lambda a coroutine: the
    // exception is kept in the task and comes out where it is awaited, not at the plain call.
    return std::make_shared<CloudFiles>([](QJsonObject) -> QCoro::Task<FunctionResponse> {
        throw std::runtime_error("backend client not ready");
        co_return FunctionResponse{};
    });
}

} // namespace

DocumentOpening::DocumentOpening(ProviderContainer &container, Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
}

bool DocumentOpening::open(qint64 id, DocumentFile file, QString title, QQuickItem *view, Opened opened)
{
    if (m_opening.contains(id)) {
        return false;
    }
    // Marked before the run starts, because a QCoro task begins at once and may finish without
    // suspending. Marked afterwards, such a run would have taken the id out too early and the row
    // would stay "opening".
    m_opening.insert(id);
    emit openingChanged();
    UncaughtErrors::runDetached(run(this, &m_container, id, std::move(file), std::move(title),
                                    QPointer<QQuickItem>(view), std::move(opened)));
    // True means started, not opened. Success is reported later through `opened`, failure by the
    // snack bar.
    return true;
}

// Static and handed guarded pointers, since both this object and the view can be destroyed while
// the file is awaited. `file`, `title` and `opened` live in the coroutine's own frame. `container`
// is a plain pointer and is used only before the first co_await; keep it so.
QCoro::Task<> DocumentOpening::run(QPointer<DocumentOpening> self, ProviderContainer *container, qint64 id,
                                   DocumentFile file, QString title, QPointer<QQuickItem> view, Opened opened)
{
    const QString documentsDir = applicationDocumentsDir();
    // Worked out before `file` is moved into the call below, and needed only if the PDF ends up in
    // the program's own view.
    const QString cachePath =
        documentLocalCachePath(documentsDir, file.cacheFolder, file.fileType, file.remotePath);
    QCoro::Task<DocumentOpenResult> opening =
        openDocumentFile(filesOf(*container), std::move(file), documentsDir);
    DocumentOpenResult result = co_await std::move(opening);
    // viewInProgram is an interim result: this block turns it into opened or openFailed, so the
    // code below deals with final results only.
    if (result == DocumentOpenResult::viewInProgram) {
        // Shown only over a view that is still there.
        if (self && view) {
            auto *viewModel = new DocumentPdfViewModel(self->m_localizer, cachePath, std::move(title));
            // Detached, not awaited: the row is released and `opened` runs while the dialog is
            // still showing, not when it closes.
            UncaughtErrors::runDetached(runModuleDialog(view, QStringLiteral("Vantoro.DocumentViews"),
                                                        QStringLiteral("DocumentPdfViewScreen"), viewModel,
                                                        self->m_localizer, QStringLiteral("Documenti")));
            result = DocumentOpenResult::opened;
        } else {
            result = DocumentOpenResult::openFailed;
        }
    }
    // Stands before the test of `self`, whose return would skip it once the view is gone. A
    // callback must therefore not count on the view model being alive.
    if (result == DocumentOpenResult::opened && opened) {
        opened();
    }
    if (!self) {
        co_return;
    }
    // Removed before the signal, because slots that rebuild the rows read isOpening straight away.
    self->m_opening.remove(id);
    emit self->openingChanged();
    if (result == DocumentOpenResult::opened) {
        co_return;
    }
    showAppSnackBar(documentOpenFailureText(self->m_localizer.catalogue(), result));
}

QString documentOpenFailureText(const AppLocalizations &texts, DocumentOpenResult result)
{
    // The enumerators are written out without a default, so a compiler can warn when a new result
    // has no text. `opened` and `viewInProgram` are not failures and run does not pass them; they
    // share the general text.
    switch (result) {
    case DocumentOpenResult::notOffline:
        return texts.docsNotOffline();
    case DocumentOpenResult::downloadRefused:
        return texts.docsDownloadRefused();
    case DocumentOpenResult::missingInCloud:
        return texts.docsMissingInCloud();
    case DocumentOpenResult::downloadFailed:
        return texts.docsDownloadFailed();
    case DocumentOpenResult::opened:
    case DocumentOpenResult::viewInProgram:
    case DocumentOpenResult::openFailed:
        break;
    }
    return texts.docsOpenFailed();
}

namespace document_view {

// `opening` and the date in `subtitle` are fixed at the moment of the call: a change of either
// shows only after the rows are built again and set on the model.
QVariantList clientDocumentRows(Localizer &localizer, const QList<ClientDocument> &documents,
                                const DocumentOpening &opening)
{
    QVariantList rows;
    for (const ClientDocument &document : documents) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), document.id},
            {QStringLiteral("title"), document.title},
            {QStringLiteral("fileName"), document.fileName},
            {QStringLiteral("subtitle"), nameAndDate(localizer, document.fileName, document.uploadedAt)},
            {QStringLiteral("icon"), iconForDocumentFileType(document.fileType)},
            {QStringLiteral("unread"), !document.isReadByClient},
            {QStringLiteral("visibleToTechnician"), document.visibleToTechnician},
            {QStringLiteral("opening"), opening.isOpening(document.id)},
        });
    }
    return rows;
}

KeyedListModel *newClientDocumentRowsModel(QObject *parent)
{
    // These names must match the map keys in clientDocumentRows. A key left out here does not
    // reach QML, and a role without its key reads as an undefined value.
    return new KeyedListModel({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("fileName"),
                               QStringLiteral("subtitle"), QStringLiteral("icon"), QStringLiteral("unread"),
                               QStringLiteral("visibleToTechnician"), QStringLiteral("opening")},
                              QStringLiteral("id"), parent);
}

// Returns a copy, which stays usable when the followed list changes. A variant that holds no such
// list converts to an empty one, so the search ends with nothing found.
std::optional<ClientDocument> findDocument(const ProviderProperty &documents, qint64 id)
{
    for (const ClientDocument &document : documents.value().value<QList<ClientDocument>>()) {
        if (document.id == id) {
            return document;
        }
    }
    return std::nullopt;
}

} // namespace document_view
