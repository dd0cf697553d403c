// Backs ClientCampaignsTab, the client portal's campaigns tab for one
// client: its approved adulticide campaigns (distance, average speed, the
// planned route and the recorded path) and all its larvicide campaigns, each
// card following its own points (treated and not-treated counts, the
// numbered points). Read-only; campaigns that arrive through the sync show
// without any action.
#pragma once

#include "core/map/kml_route_follower.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One larvicide card's points.
class ClientLarvicideCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the client campaigns tab")

    // "loading", "error" or "shown".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // clientCampaignsTreatedCount(treated, notTreated).
    Q_PROPERTY(QString countsText READ countsText NOTIFY changed)
    // {latitude, longitude, treated} per point, oldest first.
    Q_PROPERTY(QVariantList markers READ markers NOTIFY changed)

public:
    ClientLarvicideCardViewModel(ProviderContainer &container, Localizer &localizer, qint64 campaignId,
                                 QObject *parent = nullptr);

    QString state() const;
    QString errorText() const { return m_points->error(); }
    QString countsText() const;
    QVariantList markers() const;

signals:
    void changed();

private:
    Localizer &m_localizer;
    ProviderProperty *m_points;
};

class ClientCampaignsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the client portal")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY changed)
    // For the maps' own texts.
    Q_PROPERTY(Localizer *localizer READ localizer CONSTANT)
    // "loading", "error", "empty" or "list", per section.
    Q_PROPERTY(QString adulticideState READ adulticideState NOTIFY changed)
    Q_PROPERTY(QString adulticideError READ adulticideError NOTIFY changed)
    // One row per campaign, keyed by id: id, name, distanceText, speedText,
    // kmlPoints (a MapRoute), technicianPath; the planned routes are decoded
    // off the UI thread and join their cards when ready.
    Q_PROPERTY(KeyedListModel *adulticideCards READ adulticideCards CONSTANT)
    Q_PROPERTY(QString larvicideState READ larvicideState NOTIFY changed)
    Q_PROPERTY(QString larvicideError READ larvicideError NOTIFY changed)
    // One row per campaign, keyed by id: id, name.
    Q_PROPERTY(KeyedListModel *larvicideCards READ larvicideCards CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    ClientCampaignsViewModel(ProviderContainer &container, Localizer &localizer, qint64 clientId,
                             QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    Localizer *localizer() const { return &m_localizer; }
    qint64 clientId() const { return m_clientId; }
    QString adulticideState() const;
    QString adulticideError() const { return m_adulticide->error(); }
    KeyedListModel *adulticideCards() const { return m_adulticideCards; }
    QString larvicideState() const;
    QString larvicideError() const { return m_larvicide->error(); }
    KeyedListModel *larvicideCards() const { return m_larvicideCards; }

    // The view model of a larvicide card, owned by the card.
    Q_INVOKABLE ClientLarvicideCardViewModel *createLarvicideCard(QObject *card, qint64 campaignId);

signals:
    void changed();

private:
    // The rows changed: the routes follow them, the cards are rebuilt.
    void refreshAdulticide();
    void rebuildAdulticideCards();
    void rebuildLarvicideCards();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    qint64 m_clientId;
    ProviderProperty *m_adulticide;
    ProviderProperty *m_larvicide;
    KeyedListModel *m_adulticideCards = new KeyedListModel(
        {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("distanceText"),
         QStringLiteral("speedText"), QStringLiteral("kmlPoints"), QStringLiteral("technicianPath")},
        QStringLiteral("id"), this);
    KeyedListModel *m_larvicideCards =
        new KeyedListModel({QStringLiteral("id"), QStringLiteral("name")}, QStringLiteral("id"), this);
    // The planned route of each listed adulticide campaign, by id.
    QHash<qint64, KmlRouteFollower *> m_routes;
};
