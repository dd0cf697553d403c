// What the document views share: the text of a failed stream, the rows'
// dates, and DocumentOpening, which opens the documents of one view.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/documents/document_opener.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace document_view {

// A failed stream as the views show it: commonErrorWithDetail of the error's
// text in the language current when it fails.
ProviderProperty::ErrorText streamErrorText(Localizer &localizer);

// "loading", "error", "empty" or "list" for a followed list.
QString listState(const ProviderProperty &rows, bool empty);

// The upload date in the numeric format of the UI language (refined to the
// device's locale of that language).
QString uploadDate(Localizer &localizer, const QDateTime &uploadedAt);

// "<file name> · <upload date>".
QString nameAndDate(Localizer &localizer, const QString &fileName, const QDateTime &uploadedAt);

} // namespace document_view

// Opens the documents of one view, one opening per row at a time: a tap on a
// row that is still opening is ignored, so one tap gives one download, one
// launch and one read mark. A PDF the system cannot open shows in the
// program's own PDF view (DocumentPdfViewScreen) over the calling view's
// window, titled with the document's title. The failure's snack bar
// (documentOpenFailureText) shows only while the view lives: the opening
// belongs to the view model, which goes with its view.
class AppLocalizations;

// The snack bar of an opening that failed, by how it failed: no connection
// (docsNotOffline), a refused download, a stored copy missing in the cloud,
// another server failure, or a file this device cannot open (docsOpenFailed).
QString documentOpenFailureText(const AppLocalizations &texts, DocumentOpenResult result);

class DocumentOpening : public QObject {
    Q_OBJECT

public:
    // Runs when the document opened, also after the view went (a read mark
    // is owed to a document the user saw).
    using Opened = std::function<void()>;

    DocumentOpening(ProviderContainer &container, Localizer &localizer, QObject *parent);

    // False (nothing starts) while that row is still opening. `view` is an
    // item of the calling view (the program's own PDF view opens over its
    // window; none while it is gone).
    bool open(qint64 id, DocumentFile file, QString title, QQuickItem *view, Opened opened = {});
    bool isOpening(qint64 id) const { return m_opening.contains(id); }

signals:
    // A row started or finished opening.
    void openingChanged();

private:
    static QCoro::Task<> run(QPointer<DocumentOpening> self, ProviderContainer *container, qint64 id,
                             DocumentFile file, QString title, QPointer<QQuickItem> view, Opened opened);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    QSet<qint64> m_opening;
};

namespace document_view {

// The rows of a client's documents as the views show them, in the order
// given: {id, title, fileName, subtitle ("<file name> · <date>"), icon,
// unread, visibleToTechnician, opening}.
QVariantList clientDocumentRows(Localizer &localizer, const QList<ClientDocument> &documents,
                                const DocumentOpening &opening);
// The list model of those rows, keyed by id.
KeyedListModel *newClientDocumentRowsModel(QObject *parent);

// The document of that id among those followed, if any.
std::optional<ClientDocument> findDocument(const ProviderProperty &documents, qint64 id);

} // namespace document_view
