// Backs ClientDocumentsTab, the client portal's documents tab for one
// client: its documents, newest first, the unread ones marked. A tap opens
// the document; only a document that opened is marked read, so one the
// client could not see (not yet offline, or refused by the system) keeps
// its mark and its place in the tab's count.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class DocumentOpening;

class ClientDocumentsTabViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the client portal")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY changed)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // {id, title, subtitle, icon, unread, opening, ...}, newest first.
    Q_PROPERTY(KeyedListModel *documents READ documents CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    ClientDocumentsTabViewModel(ProviderContainer &container, Localizer &localizer, qint64 clientId,
                                QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    qint64 clientId() const { return m_clientId; }
    QString state() const;
    QString errorText() const { return m_documents->error(); }
    KeyedListModel *documents() const { return m_rows; }

    // Opens the document; once it opened, an unread one is marked read. A
    // tap while it is opening does nothing.
    // `view`: an item of the calling view, over whose window a PDF the
    // system cannot open is shown by the program itself.
    Q_INVOKABLE void open(qint64 id, QQuickItem *view);

signals:
    void changed();

private:
    void refresh();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    qint64 m_clientId;
    ProviderProperty *m_documents;
    DocumentOpening *m_opening;
    KeyedListModel *m_rows;
};
