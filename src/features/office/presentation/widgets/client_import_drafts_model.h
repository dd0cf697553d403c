// The rows of the client import's review step (ClientImportReviewStep.qml):
// one per draft in file order, with the texts and state its line shows.
// Holds the drafts and which of them have already been created, so a
// second confirmation after a failure creates only the rest.
#pragma once

#include "features/office/domain/entities/client_import_mapping.h"
#include "l10n/localizer.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class ClientImportDraftsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ClientImportWizardViewModel")

public:
    enum Role {
        // The name, or importRowMissingName with the row number.
        TitleRole = Qt::UserRole + 1,
        // importMissingName; importPossibleDuplicate (" · " and the details
        // when there are any); else the details (address, city, province
        // joined by " · ") or "—".
        SubtitleRole,
        // "error" (red), "warning" (orange) or "muted" (grey).
        SubtitleToneRole,
        HasNameRole,
        SelectedRole,
        // Created by an earlier confirmation; no longer selectable.
        ImportedRole,
    };
    Q_ENUM(Role)

    // The localizer must outlive the model.
    explicit ClientImportDraftsModel(Localizer &localizer, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setDrafts(QList<ImportedClientDraft> drafts);
    const QList<ImportedClientDraft> &drafts() const { return m_drafts; }
    bool isImported(qsizetype row) const { return m_imported.value(row); }
    // A draft with a name that has not been created; false otherwise.
    bool setSelected(qsizetype row, bool selected);
    void markImported(qsizetype row);

    // Drafts with a name that are selected and not yet created.
    int selectedCount() const;
    int missingNameCount() const;
    int duplicateCount() const;
    int importedCount() const;

signals:
    // Any change of a selection or of what has been created.
    void countsChanged();

private:
    QString subtitle(const ImportedClientDraft &draft) const;

    Localizer &m_localizer;
    QList<ImportedClientDraft> m_drafts;
    QList<bool> m_imported;
};
