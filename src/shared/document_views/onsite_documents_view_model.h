// Backs OnsiteDocumentsSection, the site documents card of the technician's
// intervention screen: the documents of the intervention's client that the
// office made visible to technicians, newest first, each opened by a tap
// (the client's read mark is not touched). Shown only with a client and at
// least one such document: never while loading or after a failure.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QObject>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class DocumentOpening;

class OnsiteDocumentsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the intervention screen")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // {id, title, icon, opening, ...}.
    Q_PROPERTY(KeyedListModel *documents READ documents CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    OnsiteDocumentsViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    std::optional<qint64> clientId() const { return m_clientId; }
    // The intervention's client (none: nothing is shown).
    void setClientId(std::optional<qint64> clientId);
    bool shown() const { return m_rows->count() > 0; }
    KeyedListModel *documents() const { return m_rows; }

    // `view`: an item of the calling view, over whose window a PDF the
    // system cannot open is shown by the program itself.
    Q_INVOKABLE void open(qint64 id, QQuickItem *view);

signals:
    void changed();

private:
    void refresh();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    std::optional<qint64> m_clientId;
    ProviderProperty *m_documents = nullptr;
    DocumentOpening *m_opening;
    KeyedListModel *m_rows;
};
