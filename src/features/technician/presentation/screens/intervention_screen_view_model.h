// Backs the intervention screen (InterventionScreen.qml) of one intervention:
// the row (loading, error, not found, or shown), the client header and the
// site documents of its client, the
// activity tiles (the ten standard ones by number, then the company's custom
// activities numbered from 11), the warehouse discharges, the notes, the two
// signature pads with the scroll lock while a stroke is drawn, and the
// completion.
//
// The notes field starts with the stored notes of the first row and is not
// refreshed afterwards; leaving it saves it without comparing. Complete
// saves the notes, then completes, then shows interventionCompletedSnack;
// presses while that runs are ignored, so one press completes once. The
// call chip opens a "tel" address built with QUrl from the stored number.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/technician/presentation/widgets/activity_tile_view_model.h"
#include "features/technician/presentation/widgets/custom_activity_tile_view_model.h"
#include "features/technician/presentation/widgets/signature_pad_model.h"
#include "l10n/localizer.h"
#include "shared/document_views/onsite_documents_view_model.h"
#include "shared/models/tile_list_model.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class InterventionScreenViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program for the page of /technician/<id>")
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(qint64 interventionId READ interventionId CONSTANT)
    // The row; its error is commonErrorWithDetail.
    Q_PROPERTY(ProviderProperty *intervention READ intervention CONSTANT)
    // "loading", "error", "notFound" or "ready".
    Q_PROPERTY(QString bodyState READ bodyState NOTIFY interventionChanged)
    // The centred text of "error" and "notFound".
    Q_PROPERTY(QString messageText READ messageText NOTIFY interventionChanged)

    // The client header.
    Q_PROPERTY(QString clientName READ clientName NOTIFY interventionChanged)
    Q_PROPERTY(QString clientAddress READ clientAddress NOTIFY interventionChanged)
    Q_PROPERTY(bool qrCodeRequired READ qrCodeRequired NOTIFY interventionChanged)
    // interventionContact with the name, "-" when only the phone is set;
    // empty when neither is set.
    Q_PROPERTY(QString contactText READ contactText NOTIFY interventionChanged)
    // The stored phone number; empty: no call chip.
    Q_PROPERTY(QString phone READ phone NOTIFY interventionChanged)
    Q_PROPERTY(QString officeNotes READ officeNotes NOTIFY interventionChanged)
    // The site documents card under the client header (the client's
    // documents visible to technicians).
    Q_PROPERTY(OnsiteDocumentsViewModel *siteDocuments READ siteDocuments CONSTANT)

    // The activities (the error is activitiesError) and their tiles.
    Q_PROPERTY(ProviderProperty *activities READ activities CONSTANT)
    Q_PROPERTY(TileListModel *activityTiles READ activityTiles CONSTANT)
    Q_PROPERTY(TileListModel *customTiles READ customTiles CONSTANT)
    // The company's stock and the articles' target activities, for the
    // product fields of every tile; the stock's error is warehouseError.
    Q_PROPERTY(ProviderProperty *stockItems READ stockItems CONSTANT)
    Q_PROPERTY(ProviderProperty *articleTargets READ articleTargets CONSTANT)

    // The warehouse discharges: shown once the movements are known.
    Q_PROPERTY(bool dischargesShown READ dischargesShown NOTIFY movementsChanged)
    Q_PROPERTY(QString dischargesTitle READ dischargesTitle NOTIFY movementsChanged)
    Q_PROPERTY(bool dischargesExpanded READ dischargesExpanded NOTIFY dischargesExpandedChanged)
    // One line per movement, newest first; empty: interventionNoDischarges.
    Q_PROPERTY(QStringList dischargeLines READ dischargeLines NOTIFY movementsChanged)

    Q_PROPERTY(QString notesText READ notesText WRITE setNotesText NOTIFY notesTextChanged)
    Q_PROPERTY(bool notesEnabled READ notesEnabled NOTIFY interventionChanged)

    // Made with the first row (null before).
    Q_PROPERTY(SignaturePadModel *technicianPad READ technicianPad NOTIFY padsChanged)
    Q_PROPERTY(SignaturePadModel *clientPad READ clientPad NOTIFY padsChanged)
    // A stroke is being drawn on a pad: the page does not scroll.
    Q_PROPERTY(bool scrollLocked READ scrollLocked NOTIFY scrollLockedChanged)

    Q_PROPERTY(bool completed READ completed NOTIFY interventionChanged)
    // interventionCompletedOn with the completion's date and time.
    Q_PROPERTY(QString completedText READ completedText NOTIFY interventionChanged)
    // The technician's signature is stored and no completion runs.
    Q_PROPERTY(bool canComplete READ canComplete NOTIFY completionChanged)
    Q_PROPERTY(bool signatureMissing READ signatureMissing NOTIFY completionChanged)

public:
    // The container and the localizer must outlive the view model.
    InterventionScreenViewModel(ProviderContainer &container, Localizer &localizer, qint64 interventionId,
                                QObject *parent = nullptr);
    ~InterventionScreenViewModel() override;

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    qint64 interventionId() const { return m_id; }
    ProviderProperty *intervention() const { return m_intervention; }
    QString bodyState() const;
    QString messageText() const;
    QString clientName() const;
    QString clientAddress() const;
    bool qrCodeRequired() const;
    QString contactText() const;
    QString phone() const;
    QString officeNotes() const;
    OnsiteDocumentsViewModel *siteDocuments() const { return m_siteDocuments; }
    ProviderProperty *activities() const { return m_activities; }
    TileListModel *activityTiles() const { return m_activityTiles; }
    TileListModel *customTiles() const { return m_customTiles; }
    ProviderProperty *stockItems() const { return m_stockItems; }
    ProviderProperty *articleTargets() const { return m_articleTargets; }
    bool dischargesShown() const { return m_movements->hasValue(); }
    QString dischargesTitle() const;
    bool dischargesExpanded() const { return m_dischargesExpanded; }
    QStringList dischargeLines() const;
    QString notesText() const { return m_notesText; }
    void setNotesText(const QString &text);
    bool notesEnabled() const;
    SignaturePadModel *technicianPad() const { return m_technicianPad; }
    SignaturePadModel *clientPad() const { return m_clientPad; }
    bool scrollLocked() const { return m_scrollLocked; }
    bool completed() const;
    QString completedText() const;
    bool canComplete() const;
    bool signatureMissing() const;

    // The row shown now, if any.
    std::optional<Intervention> row() const;
    // The "tel" address of a stored number; invalid when the number makes none.
    static QUrl phoneUrl(const QString &number);

    Q_INVOKABLE void toggleDischarges();
    // The notes field was submitted or lost the focus.
    Q_INVOKABLE void saveNotes();
    Q_INVOKABLE void complete();
    Q_INVOKABLE void callContact();

signals:
    void languageChanged();
    void interventionChanged();
    void movementsChanged();
    void dischargesExpandedChanged();
    void notesTextChanged();
    void padsChanged();
    void scrollLockedChanged();
    void completionChanged();
    void qrSheetRequested(QrScanSheetViewModel *sheet);

private:
    static QCoro::Task<> runComplete(QPointer<InterventionScreenViewModel> screen,
                                     ProviderContainer &container, qint64 id, QString notes);
    static QCoro::Task<> runCall(QPointer<InterventionScreenViewModel> screen, QString number);
    void onIntervention();
    void makePads(const Intervention &row);
    void setScrollLocked(bool locked);
    void updateActivityTiles();
    void updateCustomTiles();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    qint64 m_id;
    ProviderProperty *m_intervention;
    ProviderProperty *m_activities;
    ProviderProperty *m_customTypes;
    ProviderProperty *m_customRows;
    ProviderProperty *m_movements;
    ProviderProperty *m_stockItems;
    ProviderProperty *m_articleTargets;
    TileListModel *m_activityTiles;
    TileListModel *m_customTiles;
    OnsiteDocumentsViewModel *m_siteDocuments;
    bool m_dischargesExpanded = false;
    bool m_notesInitialised = false;
    QString m_notesText;
    SignaturePadModel *m_technicianPad = nullptr;
    SignaturePadModel *m_clientPad = nullptr;
    bool m_scrollLocked = false;
    bool m_completing = false;
};
