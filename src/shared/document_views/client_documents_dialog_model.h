// Backs the office's documents dialog of one client
// (ClientDocumentsDialog, opened by showClientDocumentsDialog): the upload
// of DocumentUploadForm with the visible-to-technician choice, and the
// client's documents, newest first, each with its visibility switch, its
// deletion after a confirmation and a tap that opens it without touching
// the client's read mark.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "shared/document_views/document_upload_form.h"
#include "shared/models/keyed_list_model.h"

#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class DocumentOpening;

class ClientDocumentsDialogModel : public DocumentUploadForm {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showClientDocumentsDialog")

    // clientDocsTitle with the client's name.
    Q_PROPERTY(QString titleText READ titleText NOTIFY listChanged)
    Q_PROPERTY(bool visibleToTechnician READ visibleToTechnician WRITE setVisibleToTechnician NOTIFY
                   visibleToTechnicianChanged)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
    // {id, title, fileName, icon, visibleToTechnician, opening, ...}.
    Q_PROPERTY(KeyedListModel *documents READ documents CONSTANT)

public:
    // The container and the localizer must outlive the model.
    ClientDocumentsDialogModel(ProviderContainer &container, Localizer &localizer, Client client,
                               QObject *parent = nullptr);

    QString titleText() const;
    bool visibleToTechnician() const { return m_visibleToTechnician; }
    void setVisibleToTechnician(bool visible);
    QString listState() const;
    QString errorText() const { return m_documents->error(); }
    KeyedListModel *documents() const { return m_rows; }

    // A row's switch: writes the flag (and pushes the row).
    Q_INVOKABLE void setDocumentVisible(qint64 id, bool visible);
    // `view`: an item of the calling view, over whose window a PDF the
    // system cannot open is shown by the program itself.
    Q_INVOKABLE void open(qint64 id, QQuickItem *view);
    // docsDeleteBody with the document's title.
    Q_INVOKABLE QString deleteBody(qint64 id) const;
    // After the confirmation's yes.
    Q_INVOKABLE void deleteDocument(qint64 id);

signals:
    void visibleToTechnicianChanged();
    void listChanged();

protected:
    QCoro::Task<> store(PickedDocumentFile file, QString title) override;
    // The form is empty again and the choice back to not visible.
    void uploaded() override;

private:
    void refresh();

    ProviderContainer &m_container;
    Client m_client;
    bool m_visibleToTechnician = false;
    ProviderProperty *m_documents;
    DocumentOpening *m_opening;
    KeyedListModel *m_rows;
};

// Shows the documents dialog of `client` over the window of `context` (an
// item of a view whose engine imports Vantoro.DocumentViews); completes once it
// closed.
QCoro::Task<> showClientDocumentsDialog(QQuickItem *context, ProviderContainer &ref, Localizer &localizer,
                                        Client client);
