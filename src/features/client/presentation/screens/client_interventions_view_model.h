// Backs ClientInterventionsScreen, the client's intervention history: its
// interventions split into the coming ones and the others at one "now" of
// the Clock (taken again at every emission and change of language), each
// row with its date, technician, state and colour, and whether it offers
// its report. openReport() reads the intervention's activities once and
// opens the report preview over the screen; presses while that runs are
// ignored, so a double press opens one preview, and a failed read shows
// commonErrorWithDetail in a snack bar.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class ClientInterventionsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the client portal")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY changed)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Rows keyed by id: {id, dateText, technicianText, statusLabel,
    // statusColor, offersReport},
    // in the repository's order (latest first).
    Q_PROPERTY(KeyedListModel *comingRows READ comingRows CONSTANT)
    Q_PROPERTY(KeyedListModel *pastRows READ pastRows CONSTANT)
    // A report is being opened.
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)

public:
    // The container and the localizer must outlive the view model.
    ClientInterventionsViewModel(ProviderContainer &container, Localizer &localizer, Client client,
                                 QString companyName, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString state() const;
    QString errorText() const { return m_interventions->error(); }
    KeyedListModel *comingRows() const { return m_coming; }
    KeyedListModel *pastRows() const { return m_past; }
    bool opening() const { return m_opening; }

    // The report button of a tile: `tile` must still be shown once the
    // activities are read; the preview opens over `screen`.
    Q_INVOKABLE void openReport(qint64 interventionId, QQuickItem *tile, QQuickItem *screen);

signals:
    void changed();
    void openingChanged();

private:
    static QCoro::Task<> runOpenReport(QPointer<ClientInterventionsViewModel> self, QPointer<QQuickItem> tile,
                                       QPointer<QQuickItem> screen, Intervention intervention);
    void rebuild();
    void setOpening(bool opening);
    QVariantMap rowOf(const Intervention &intervention, const QDateTime &now) const;

    ProviderContainer &m_container;
    Localizer &m_localizer;
    Client m_client;
    QString m_companyName;
    ProviderProperty *m_interventions;
    // The keys of rowOf's maps.
    static inline const QStringList kRowRoles = {
        QStringLiteral("id"),          QStringLiteral("dateText"),    QStringLiteral("technicianText"),
        QStringLiteral("statusLabel"), QStringLiteral("statusColor"), QStringLiteral("offersReport")};
    KeyedListModel *m_coming = new KeyedListModel(kRowRoles, QStringLiteral("id"), this);
    KeyedListModel *m_past = new KeyedListModel(kRowRoles, QStringLiteral("id"), this);
    bool m_opening = false;
};
