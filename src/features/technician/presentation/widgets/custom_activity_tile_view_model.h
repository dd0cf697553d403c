// Backs one custom activity of the intervention screen
// (CustomActivityTile.qml): its number (11 onwards), its name (as stored on
// the intervention's row once there is one), its done box; while done its
// product, discharge line and note. The first check creates the row.
//
// The note follows the stored note by the rule of followed_note.h;
// submitting saves it, leaving the field saves it only when it differs from
// the stored note.
#pragma once

#include "core/providers/provider_container.h"
#include "features/technician/domain/entities/custom_activity_entry.h"
#include "features/technician/presentation/widgets/activity_product.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class CustomActivityTileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the intervention screen's view model")
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(int number READ number NOTIFY entryChanged)
    Q_PROPERTY(QString name READ name NOTIFY entryChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY entryChanged)
    Q_PROPERTY(QString noteText READ noteText WRITE setNoteText NOTIFY noteTextChanged)
    Q_PROPERTY(ActivityProduct *product READ product CONSTANT)

public:
    // The container and the localizer must outlive the tile.
    CustomActivityTileViewModel(ProviderContainer &container, Localizer &localizer, qint64 interventionId,
                                int number, CustomActivityEntry entry, QObject *parent = nullptr);

    void setEntry(int number, const CustomActivityEntry &entry);
    const CustomActivityEntry &entry() const { return m_entry; }

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    int number() const { return m_number; }
    QString name() const { return m_entry.row ? m_entry.row->name : m_entry.name; }
    bool completed() const { return m_entry.row && m_entry.row->completed; }
    QString noteText() const { return m_noteText; }
    void setNoteText(const QString &text);
    ActivityProduct *product() const { return m_product; }

    Q_INVOKABLE void setCompleted(bool completed);
    Q_INVOKABLE void submitNote(const QString &text);
    // The note field lost the focus (a tap outside it).
    Q_INVOKABLE void noteFocusLost();
    Q_INVOKABLE void chooseProduct(const QString &articleCode);

signals:
    void languageChanged();
    void entryChanged();
    void noteTextChanged();

private:
    std::optional<QString> storedNote() const { return m_entry.row ? m_entry.row->note : std::nullopt; }
    void saveNote(const QString &text);
    void updateProduct();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    qint64 m_interventionId;
    int m_number;
    CustomActivityEntry m_entry;
    QString m_noteText;
    ActivityProduct *m_product;
};
