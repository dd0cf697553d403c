/*
 * Combines one campaign and its points, each from its own provider, into the state, counters and
 * markers of a single screen, and carries out recording a point and closing the campaign. Nothing
 * derived is stored: every getter computes from the two provider properties, and one changed
 * signal makes QML read them all again. Both actions are refused once the campaign has a
 * completion time. They run as detached coroutines that fetch their repository before the first
 * suspension, because the screen may be left while they wait.
 */
#include "features/campaigns/presentation/screens/technician_larvicide_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/location/location_helper.h"
#include "core/map/mapbox_tile_prefetcher.h"
#include "features/campaigns/presentation/providers/campaign_providers.h"
#include "features/campaigns/presentation/screens/campaign_screen_support.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QPointer>

#include <algorithm>

TechnicianLarvicideViewModel::TechnicianLarvicideViewModel(ProviderContainer &container, Localizer &localizer,
                                                           qint64 campaignId, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_id(campaignId),
      m_campaign(new ProviderProperty(container, larvicideCampaignProvider(campaignId), this, DefaultToVariant{},
                                      campaign_screens::errorWithDetail(localizer))),
      m_points(new ProviderProperty(container, larvicidePointsProvider(campaignId), this, DefaultToVariant{},
                                    campaign_screens::errorWithDetail(localizer)))
{
    connect(m_campaign, &ProviderProperty::changed, this, &TechnicianLarvicideViewModel::changed);
    connect(m_points, &ProviderProperty::changed, this, &TechnicianLarvicideViewModel::changed);
    // The signal changed follows because messageText and the provider errors are worded in the
    // current language.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit languageChanged();
        emit changed();
    });
}

// Gives nothing in two cases that bodyState tells apart: no value has arrived yet, or the provider
// answered with null because there is no such campaign.
std::optional<LarvicideCampaign> TechnicianLarvicideViewModel::row() const
{
    if (!m_campaign->hasValue() || m_campaign->value().isNull()) {
        return std::nullopt;
    }
    return m_campaign->value().value<LarvicideCampaign>();
}

QList<LarvicidePoint> TechnicianLarvicideViewModel::pointRows() const
{
    return m_points->hasValue() ? m_points->value().value<QList<LarvicidePoint>>() : QList<LarvicidePoint>();
}

// The order of the checks decides what shows. The campaign comes first, so a campaign that does
// not exist gives "notFound" even while its points still load or have failed. With the campaign
// present and the points pending, the state is "loading" again until both are there.
QString TechnicianLarvicideViewModel::bodyState() const
{
    if (m_campaign->hasError()) {
        return QStringLiteral("error");
    }
    if (!m_campaign->hasValue()) {
        return QStringLiteral("loading");
    }
    if (!row()) {
        return QStringLiteral("notFound");
    }
    if (m_points->hasError()) {
        return QStringLiteral("error");
    }
    return m_points->hasValue() ? QStringLiteral("ready") : QStringLiteral("loading");
}

QString TechnicianLarvicideViewModel::messageText() const
{
    const QString state = bodyState();
    if (state == QLatin1String("error")) {
        // The campaign's error goes first, in the same order as bodyState, so the text belongs to
        // the failure that set the state.
        return m_campaign->hasError() ? m_campaign->error() : m_points->error();
    }
    if (state == QLatin1String("notFound")) {
        return m_localizer.catalogue().campaignNotFound();
    }
    return {};
}

QString TechnicianLarvicideViewModel::name() const
{
    const auto current = row();
    return current ? current->name : QString();
}

int TechnicianLarvicideViewModel::treatedCount() const
{
    const QList<LarvicidePoint> rows = pointRows();
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const LarvicidePoint &p) { return p.treated; }));
}

// Derived from the total, so the two counters add up to the number of points: 5 points with 2
// treated give 3 here. Both are 0 while no points are held.
int TechnicianLarvicideViewModel::notTreatedCount() const
{
    return static_cast<int>(pointRows().size()) - treatedCount();
}

QVariantList TechnicianLarvicideViewModel::markers() const
{
    QVariantList result;
    for (const LarvicidePoint &point : pointRows()) {
        result.append(QVariantMap{{QStringLiteral("latitude"), point.latitude},
                                  {QStringLiteral("longitude"), point.longitude},
                                  {QStringLiteral("treated"), point.treated}});
    }
    return result;
}

// A completion time marks a closed campaign. While the campaign is loading or not found this is
// false.
bool TechnicianLarvicideViewModel::closed() const
{
    const auto current = row();
    return current && current->completedAt.has_value();
}

ViewContext TechnicianLarvicideViewModel::viewContext()
{
    return campaign_screens::viewContextOf(this, m_localizer, [](const QString &text) { showAppSnackBar(text); });
}

void TechnicianLarvicideViewModel::recordPoint(bool treated)
{
    if (closed()) {
        return;
    }
    UncaughtErrors::runDetached(_recordPoint(treated));
}

// After the position is awaited only locals are used, so the point is still stored when the screen
// has gone in the meantime. The shared pointers keep the repository and the location service alive
// for that time.
QCoro::Task<void> TechnicianLarvicideViewModel::_recordPoint(bool treated)
{
    // Everything this needs after a suspension is copied first: the screen
    // may go while the position is read.
    const qint64 id = m_id;
    const std::shared_ptr<LarvicideRepository> repository = m_container.read(larvicideRepositoryProvider);
    const std::shared_ptr<LocationService> location = m_container.read(locationServiceProvider);
    const std::optional<DevicePosition> position = co_await resolveCurrentPosition(viewContext(), location);
    // Without a position nothing is recorded and no tiles are fetched.
    if (!position) {
        co_return;
    }
    // Detached, so storing the point neither waits for the map tiles nor fails with them.
    UncaughtErrors::runDetached(MapboxTilePrefetcher::prefetchIfNeeded(
        GeoPoint{position->latitude, position->longitude}, QStringLiteral("larvicide-%1").arg(id)));
    co_await repository->addPoint(id, position->latitude, position->longitude, treated);
}

void TechnicianLarvicideViewModel::closeCampaign()
{
    if (closed()) {
        return;
    }
    UncaughtErrors::runDetached(_closeCampaign());
}

// If the repository throws, the exception leaves the task here: no snack bar shows and the page
// stays.
QCoro::Task<void> TechnicianLarvicideViewModel::_closeCampaign()
{
    const QPointer<TechnicianLarvicideViewModel> view(this);
    const std::shared_ptr<LarvicideRepository> repository = m_container.read(larvicideRepositoryProvider);
    co_await repository->closeCampaign(m_id);
    // The close itself holds even when the screen was left meanwhile; just the message and the way
    // back need a living view.
    if (view) {
        showAppSnackBar(view->m_localizer.catalogue().campaignClosedSnack());
        emit view->goBackRequested();
    }
}
