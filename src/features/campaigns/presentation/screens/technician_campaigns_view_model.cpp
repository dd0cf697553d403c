/*
 * Turns two provider-held campaign lists into tile rows for QML and runs a full cloud
 * synchronisation on request. A change in either provider, or of the language, leads to
 * refreshTiles, which rebuilds both tile models and then announces the lists, so states and error
 * texts are read again at the same moment. Each list keeps its own state, so a failure in one
 * leaves the tiles of the other in place. The synchronisation is a coroutine that may finish after
 * the view model is gone, so it holds what it needs itself and checks the view before touching it.
 */
#include "features/campaigns/presentation/screens/technician_campaigns_view_model.h"

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/labels.h"
#include "core/session/session_providers.h"
#include "features/campaigns/presentation/providers/campaign_providers.h"
#include "features/campaigns/presentation/screens/campaign_screen_support.h"
#include "shared/widgets/month_grid.h"

#include <QPointer>

TechnicianCampaignsViewModel::TechnicianCampaignsViewModel(ProviderContainer &container, Localizer &localizer,
                                                           QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_adulticide(new ProviderProperty(container, technicianAdulticideCampaignsProvider, this, DefaultToVariant{},
                                        campaign_screens::errorWithDetail(localizer))),
      m_larvicide(new ProviderProperty(container, technicianLarvicideCampaignsProvider, this, DefaultToVariant{},
                                       campaign_screens::errorWithDetail(localizer)))
{
    connect(m_adulticide, &ProviderProperty::changed, this, &TechnicianCampaignsViewModel::refreshTiles);
    connect(m_larvicide, &ProviderProperty::changed, this, &TechnicianCampaignsViewModel::refreshTiles);
    // Subtitles and status labels are stored in the tiles as translated text, so a new language
    // needs the rows rebuilt, not just a signal.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit languageChanged();
        refreshTiles();
    });
    // Fills the tiles from values the providers may already hold, for which no change signal would
    // come. Both tile models exist by now, as their member initialisers run before this body.
    refreshTiles();
}

KeyedListModel *TechnicianCampaignsViewModel::newTiles()
{
    return new KeyedListModel({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("subtitle"),
                               QStringLiteral("statusLabel"), QStringLiteral("statusColor"),
                               QStringLiteral("icon"), QStringLiteral("route")},
                              QStringLiteral("id"), this);
}

// Both models are filled before listsChanged goes out, so whoever reads a state of "list" on that
// signal finds the matching rows in place.
void TechnicianCampaignsViewModel::refreshTiles()
{
    m_adulticideTiles->setList(tilesOf<AdulticideCampaign>(m_adulticide, QStringLiteral("route"),
                                                           QStringLiteral("/technician/adulticide/")));
    m_larvicideTiles->setList(tilesOf<LarvicideCampaign>(m_larvicide, QStringLiteral("water_drop"),
                                                         QStringLiteral("/technician/larvicide/")));
    emit listsChanged();
}

// An error wins over a held value, and a missing value means loading. The stored type tells which
// of the two lists this is, as the property itself does not carry the row type.
QString TechnicianCampaignsViewModel::stateOf(const ProviderProperty *list)
{
    if (list->hasError()) {
        return QStringLiteral("error");
    }
    if (!list->hasValue()) {
        return QStringLiteral("loading");
    }
    const QVariant value = list->value();
    const bool empty = value.canConvert<QList<AdulticideCampaign>>()
                           ? value.value<QList<AdulticideCampaign>>().isEmpty()
                           : value.value<QList<LarvicideCampaign>>().isEmpty();
    return empty ? QStringLiteral("empty") : QStringLiteral("list");
}

// Row must be the type the provider holds, since a QVariant of another type converts to an empty
// list. A campaign with id 7 and the prefix "/technician/larvicide/" gets the route
// "/technician/larvicide/7".
template <typename Row>
QVariantList TechnicianCampaignsViewModel::tilesOf(const ProviderProperty *list, const QString &icon,
                                                   const QString &routePrefix) const
{
    QVariantList tiles;
    if (list->hasError() || !list->hasValue()) {
        return tiles;
    }
    const AppLocalizations &texts = m_localizer.catalogue();
    for (const Row &campaign : list->value().value<QList<Row>>()) {
        // A client name that is absent and one that is present but empty both give the "no client"
        // text.
        const bool hasClient = campaign.clientName && !campaign.clientName->isEmpty();
        tiles.append(QVariantMap{
            {QStringLiteral("id"), QString::number(campaign.id)},
            {QStringLiteral("name"), campaign.name},
            {QStringLiteral("subtitle"), hasClient ? *campaign.clientName : texts.commonNoClient()},
            {QStringLiteral("statusLabel"), approvalStatusLabel(texts, campaign.approvalStatus)},
            {QStringLiteral("statusColor"), month_grid::approvalStatusColor(campaign.approvalStatus)},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("route"), routePrefix + QString::number(campaign.id)}});
    }
    return tiles;
}

void TechnicianCampaignsViewModel::setRefreshing(bool refreshing)
{
    if (m_refreshing != refreshing) {
        m_refreshing = refreshing;
        emit refreshingChanged();
    }
}

// A pull during a running synchronisation is dropped. The task runs at once up to its first
// suspension, so m_refreshing is already set when this returns.
void TechnicianCampaignsViewModel::refresh()
{
    if (m_refreshing) {
        return;
    }
    UncaughtErrors::runDetached(_refresh());
}

QCoro::Task<void> TechnicianCampaignsViewModel::_refresh()
{
    const std::optional<AppSession> session = m_container.read(sessionProvider);
    if (!session) {
        co_return;
    }
    // The object may be deleted during the synchronisation; the pointer then turns null and the
    // flag is left alone.
    const QPointer<TechnicianCampaignsViewModel> view(this);
    setRefreshing(true);
    const std::shared_ptr<CloudSyncService> sync = m_container.read(cloudSyncServiceProvider);
    const std::shared_ptr<AppDatabase> database = m_container.read(appDatabaseProvider);
    // The failure is kept and thrown again at the end, so that the refreshing flag is cleared on
    // success and on failure alike.
    std::exception_ptr failure;
    try {
        co_await sync->fullInitialSync(database, session->companyCode);
    } catch (...) {
        failure = std::current_exception();
    }
    if (view) {
        view->setRefreshing(false);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
