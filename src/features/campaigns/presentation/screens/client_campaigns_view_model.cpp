/*
 * Turns the campaign streams of one client into rows and texts that QML can bind to. Each stream
 * arrives through a ProviderProperty; its change signal rebuilds a keyed list model, and `changed`
 * then makes QML read the states again. Adulticide rows also draw on one route follower per
 * campaign, kept across refreshes and matched by id, so a route that becomes ready later triggers
 * another rebuild. Larvicide rows stay minimal, because each card makes its own view model for its
 * points.
 */
#include "features/campaigns/presentation/screens/client_campaigns_view_model.h"

#include "features/campaigns/presentation/providers/campaign_providers.h"
#include "features/campaigns/presentation/widgets/campaign_view_support.h"

#include <QVariantMap>

namespace {

// Wraps the value whole in a QVariant. The readers below must ask value<T>() for exactly this
// type; another type would give a default-constructed result without an error.
template <typename T> QVariant opaque(const T &value)
{
    return QVariant::fromValue(value);
}

// The order matters: a failure wins even if a value is held too, and `empty` counts only once a
// value is there, so a list that has not arrived reads "loading" and not "empty".
QString listStateOf(const ProviderProperty *rows, bool empty)
{
    if (rows->hasError()) {
        return QStringLiteral("error");
    }
    if (!rows->hasValue()) {
        return QStringLiteral("loading");
    }
    return empty ? QStringLiteral("empty") : QStringLiteral("list");
}

} // namespace

ClientLarvicideCardViewModel::ClientLarvicideCardViewModel(ProviderContainer &container, Localizer &localizer,
                                                           qint64 campaignId, QObject *parent)
    : QObject(parent), m_localizer(localizer),
      m_points(new ProviderProperty(container, larvicidePointsProvider(campaignId), this,
                                    &opaque<QList<LarvicidePoint>>, campaign_view::streamErrorText(localizer)))
{
    connect(m_points, &ProviderProperty::changed, this, &ClientLarvicideCardViewModel::changed);
    // The counts text and the error text depend on the language, so a language switch must make
    // QML read them again although no point changed.
    connect(&m_localizer, &Localizer::languageChanged, this, &ClientLarvicideCardViewModel::changed);
}

QString ClientLarvicideCardViewModel::state() const
{
    if (m_points->hasError()) {
        return QStringLiteral("error");
    }
    return m_points->hasValue() ? QStringLiteral("shown") : QStringLiteral("loading");
}

QString ClientLarvicideCardViewModel::countsText() const
{
    // A variant that does not hold the list converts to an empty one, giving counts of 0 and 0.
    // With five points of which three are treated, the text receives 3 and 2.
    const QList<LarvicidePoint> points = m_points->value().value<QList<LarvicidePoint>>();
    const int treated = campaign_view::treatedCount(points);
    return m_localizer.catalogue().clientCampaignsTreatedCount(treated, static_cast<int>(points.size()) - treated);
}

QVariantList ClientLarvicideCardViewModel::markers() const
{
    return campaign_view::pointMarkers(m_points->value().value<QList<LarvicidePoint>>());
}

ClientCampaignsViewModel::ClientCampaignsViewModel(ProviderContainer &container, Localizer &localizer,
                                                   qint64 clientId, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_clientId(clientId),
      m_adulticide(new ProviderProperty(container, clientAdulticideCampaignsProvider(clientId), this,
                                        &opaque<QList<AdulticideCampaign>>,
                                        campaign_view::streamErrorText(localizer))),
      m_larvicide(new ProviderProperty(container, clientLarvicideCampaignsProvider(clientId), this,
                                       &opaque<QList<LarvicideCampaign>>, campaign_view::streamErrorText(localizer)))
{
    connect(m_adulticide, &ProviderProperty::changed, this, &ClientCampaignsViewModel::refreshAdulticide);
    // Distance and speed are stored in the rows as finished text, so a language change has to
    // rebuild them. Larvicide rows hold only id and name and need no such connection; the
    // `changed` emitted by the adulticide rebuild also refreshes `tr`.
    connect(&m_localizer, &Localizer::languageChanged, this, &ClientCampaignsViewModel::rebuildAdulticideCards);
    connect(m_larvicide, &ProviderProperty::changed, this, &ClientCampaignsViewModel::rebuildLarvicideCards);
    // The properties may already hold values when they are constructed, before the connections
    // above exist, so the first rows are built by hand.
    refreshAdulticide();
    rebuildLarvicideCards();
}

void ClientCampaignsViewModel::refreshAdulticide()
{
    // Moves the followers that are still needed from m_routes to `listed`. If m_routes holds
    // campaigns 1 and 2 and the new rows are 2 and 3, follower 2 is reused, 3 is created and 1
    // stays behind to be deleted.
    QHash<qint64, KmlRouteFollower *> listed;
    for (const AdulticideCampaign &campaign : m_adulticide->value().value<QList<AdulticideCampaign>>()) {
        KmlRouteFollower *route = m_routes.take(campaign.id);
        if (!route) {
            route = new KmlRouteFollower(this);
            connect(route, &KmlRouteFollower::changed, this, &ClientCampaignsViewModel::rebuildAdulticideCards);
        }
        route->follow(campaign.kmlTrackBase);
        listed.insert(campaign.id, route);
    }
    // What is left in m_routes belongs to campaigns no longer listed. The hash must be replaced
    // right after, as it still holds the deleted pointers, and before the rebuild looks up routes
    // in it.
    qDeleteAll(m_routes);
    m_routes = std::move(listed);
    rebuildAdulticideCards();
}

void ClientCampaignsViewModel::rebuildAdulticideCards()
{
    const AppLocalizations &texts = m_localizer.catalogue();
    QList<QVariantMap> cards;
    for (const AdulticideCampaign &campaign : m_adulticide->value().value<QList<AdulticideCampaign>>()) {
        // May be null, for example if a follower reports a change while refreshAdulticide() is
        // still moving followers between the hashes; the card then gets an empty route until the
        // rebuild that ends the refresh.
        const KmlRouteFollower *route = m_routes.value(campaign.id);
        cards.append(QVariantMap{
            {QStringLiteral("id"), campaign.id},
            {QStringLiteral("name"), campaign.name},
            {QStringLiteral("distanceText"),
             texts.clientCampaignsDistance(campaign_view::kilometres(campaign.lengthMeters))},
            {QStringLiteral("speedText"),
             texts.clientCampaignsSpeed(campaign_view::averageSpeed(
                 texts, campaign.startedAt, campaign.completedAt, campaign.lengthMeters))},
            {QStringLiteral("kmlPoints"), QVariant::fromValue(route ? route->route() : MapRoute())},
            {QStringLiteral("technicianPath"),
             campaign_view::technicianPath(campaign.id, campaign.technicianPathJson)},
        });
    }
    // The rows go in before `changed`, because adulticideState() decides between "empty" and
    // "list" by the model's row count.
    m_adulticideCards->setRows(cards);
    emit changed();
}

QString ClientCampaignsViewModel::adulticideState() const
{
    return listStateOf(m_adulticide, m_adulticideCards->count() == 0);
}

QString ClientCampaignsViewModel::larvicideState() const
{
    return listStateOf(m_larvicide, m_larvicideCards->count() == 0);
}

void ClientCampaignsViewModel::rebuildLarvicideCards()
{
    QList<QVariantMap> cards;
    for (const LarvicideCampaign &campaign : m_larvicide->value().value<QList<LarvicideCampaign>>()) {
        cards.append(QVariantMap{{QStringLiteral("id"), campaign.id}, {QStringLiteral("name"), campaign.name}});
    }
    m_larvicideCards->setRows(cards);
    emit changed();
}

ClientLarvicideCardViewModel *ClientCampaignsViewModel::createLarvicideCard(QObject *card, qint64 campaignId)
{
    // Each call makes a new view model. Having `card` as parent ties its life to the card and
    // keeps the QML engine from claiming ownership of the returned object.
    return new ClientLarvicideCardViewModel(m_container, m_localizer, campaignId, card);
}
