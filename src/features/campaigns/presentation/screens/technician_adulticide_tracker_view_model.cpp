/*
 * Combines one watched campaign row with the shared route recorder into the state names, texts and
 * map points of the tracker page. Each row change runs onCampaign, which feeds the route follower,
 * updates the recorded path, signals the page and may resume a recording. The buttons only pass a
 * request to the recorder and return; results come back through the row, the recorder's signals
 * and the position callback. Texts are computed when read, so a language change just repeats the
 * signals.
 */
#include "features/campaigns/presentation/screens/technician_adulticide_tracker_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/labels.h"
#include "core/map/campaign_map_view_model.h"
#include "core/utils/geo_path_codec.h"
#include "features/campaigns/presentation/providers/adulticide_route_recorder.h"
#include "features/campaigns/presentation/providers/campaign_providers.h"
#include "features/campaigns/presentation/screens/campaign_screen_support.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QPointer>

namespace {

// Drops the time of each fix, since the map line needs only the positions in their order.
QVariantList pointsOf(const QList<TimedGeoPoint> &path)
{
    QVariantList points;
    points.reserve(path.size());
    for (const TimedGeoPoint &point : path) {
        points.append(campaign_map::toVariant(point.point));
    }
    return points;
}

} // namespace

TechnicianAdulticideTrackerViewModel::TechnicianAdulticideTrackerViewModel(ProviderContainer &container,
                                                                           Localizer &localizer, qint64 id,
                                                                           QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_id(id),
      m_recorder(container.read(adulticideRouteRecorderProvider)),
      m_campaign(new ProviderProperty(container, adulticideCampaignProvider(id), this, DefaultToVariant{},
                                      campaign_screens::errorWithDetail(localizer))),
      m_route(new KmlRouteFollower(this))
{
    connect(m_route, &KmlRouteFollower::changed, this, &TechnicianAdulticideTrackerViewModel::pointsChanged);
    connect(m_campaign, &ProviderProperty::changed, this, &TechnicianAdulticideTrackerViewModel::onCampaign);
    connect(m_recorder.get(), &AdulticideRouteRecorder::actionChanged, this,
            &TechnicianAdulticideTrackerViewModel::busyChanged);
    // The recorder is shared, so a save may belong to another campaign: with 7 saved while this
    // page shows 9, nothing happens. Giving this as the context ends the connection with the view
    // model, which the recorder can outlive.
    connect(m_recorder.get(), &AdulticideRouteRecorder::routeSaved, this, [this](qint64 saved) {
        if (saved == m_id) {
            emit goHomeRequested();
        }
    });
    // The points carry no text, so pointsChanged is left out here.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit languageChanged();
        emit campaignChanged();
        emit positionChanged();
    });
    // A row that is already loaded sends no change signal, so it is taken over here, after the
    // connections, to let their signals through.
    onCampaign();
}

TechnicianAdulticideTrackerViewModel::~TechnicianAdulticideTrackerViewModel() = default;

// Gives none both while loading and for a campaign that does not exist (a null value). Callers
// that must tell these apart test hasValue first.
std::optional<AdulticideCampaign> TechnicianAdulticideTrackerViewModel::row() const
{
    if (!m_campaign->hasValue() || m_campaign->value().isNull()) {
        return std::nullopt;
    }
    return m_campaign->value().value<AdulticideCampaign>();
}

// Works on a copy of the row, which stays valid whatever the signals set off. The points are
// updated before campaignChanged, and the resume comes last, once the page knows the row. If the
// row goes missing, the last route and path are kept and only campaignChanged is sent.
void TechnicianAdulticideTrackerViewModel::onCampaign()
{
    const std::optional<AdulticideCampaign> current = row();
    if (current) {
        m_route->follow(current->kmlTrackBase);
        updatePath(current->technicianPathJson);
        emit pointsChanged();
    }
    emit campaignChanged();
    if (current) {
        _resumeTrackingIfNeeded(*current);
    }
}

// Keeps m_technicianPoints in step with m_pathText. An absent path counts as empty text, and equal
// text returns early, so row changes that leave the path alone decode nothing.
void TechnicianAdulticideTrackerViewModel::updatePath(const std::optional<QString> &pathText)
{
    const QString text = pathText.value_or(QString());
    if (text == m_pathText) {
        return;
    }
    // A path that grew by appends: the old text without its closing bracket,
    // a comma, then the new points.
    const bool extends = m_pathText.size() > 2 && text.size() > m_pathText.size() &&
                         text.at(m_pathText.size() - 1) == QLatin1Char(',') &&
                         QStringView(text).first(m_pathText.size() - 1) == QStringView(m_pathText).chopped(1);
    try {
        // With "[a,b]" shown and "[a,b,c]" arriving, index 4 is a comma and the first four
        // characters agree, so the slice from 5 gives "c]" and the tail becomes "[c]". Any other
        // change, such as a shorter path, is decoded whole below.
        if (extends) {
            const QString tail = QLatin1Char('[') + text.sliced(m_pathText.size());
            m_technicianPoints.append(pointsOf(decodeGeoPath(tail)));
        } else {
            m_technicianPoints = pointsOf(decodeGeoPath(text));
        }
    } catch (const GeoPathFormatError &) {
        // A path that is not a path JSON shows as no path.
        m_technicianPoints.clear();
    }
    // Stored after a failed decode too, so the same unreadable text is not tried again on each row
    // change.
    m_pathText = text;
}

// Picks up a row that says tracking although the recorder is not recording it, as after a restart
// of the program. The flag is set only when a resume is really started, so a busy recorder leaves
// the chance open for a later row change; after that this view model does not try again.
void TechnicianAdulticideTrackerViewModel::_resumeTrackingIfNeeded(const AdulticideCampaign &campaign)
{
    if (_resumeAttempted || m_recorder->isRecording(m_id) ||
        campaign.trackingStatus != CampaignTrackingStatus::tracking || !m_recorder->isIdle()) {
        return;
    }
    _resumeAttempted = true;
    UncaughtErrors::runDetached(m_recorder->resumeIfNeeded(
        m_id, viewContext()));
}

// The error wins over a value, and a value without a row means the campaign was not found.
QString TechnicianAdulticideTrackerViewModel::bodyState() const
{
    if (m_campaign->hasError()) {
        return QStringLiteral("error");
    }
    if (!m_campaign->hasValue()) {
        return QStringLiteral("loading");
    }
    return row() ? QStringLiteral("ready") : QStringLiteral("notFound");
}

// Has text only for the "error" and "notFound" states, and is empty while loading or ready.
QString TechnicianAdulticideTrackerViewModel::messageText() const
{
    if (m_campaign->hasError()) {
        return m_campaign->error();
    }
    if (m_campaign->hasValue() && !row()) {
        return m_localizer.catalogue().campaignNotFound();
    }
    return {};
}

QString TechnicianAdulticideTrackerViewModel::name() const
{
    const auto current = row();
    return current ? current->name : QString();
}

QString TechnicianAdulticideTrackerViewModel::clientText() const
{
    const auto current = row();
    // A client name that is present but empty is treated like a missing one.
    if (current && current->clientName && !current->clientName->isEmpty()) {
        return *current->clientName;
    }
    return m_localizer.catalogue().campaignNoClientLinked();
}

// 1234 metres give 1.234 and so "1.23 km". QString::number ignores the locale, so the decimal
// separator is a point in every language.
QString TechnicianAdulticideTrackerViewModel::formatLength(double meters)
{
    return QString::number(meters / 1000.0, 'f', 2) + QStringLiteral(" km");
}

QString TechnicianAdulticideTrackerViewModel::lengthText() const
{
    const auto current = row();
    return formatLength(current ? current->lengthMeters : 0.0);
}

QString TechnicianAdulticideTrackerViewModel::statusText() const
{
    const auto current = row();
    return current ? trackingStatusLabel(m_localizer.catalogue(), current->trackingStatus) : QString();
}

// A missing row counts as not started and gives "stopped", so the button bar has a valid state
// even before the campaign loads.
QString TechnicianAdulticideTrackerViewModel::uiState() const
{
    const auto current = row();
    switch (current ? current->trackingStatus : CampaignTrackingStatus::notStarted) {
    case CampaignTrackingStatus::tracking:
        return QStringLiteral("tracking");
    case CampaignTrackingStatus::paused:
        return QStringLiteral("paused");
    case CampaignTrackingStatus::completed:
        return QStringLiteral("completed");
    case CampaignTrackingStatus::notStarted:
        break;
    }
    return QStringLiteral("stopped");
}

// The message function captures nothing, so it does not depend on this view model still being
// alive.
ViewContext TechnicianAdulticideTrackerViewModel::viewContext()
{
    return campaign_screens::viewContextOf(this, m_localizer, [](const QString &text) { showAppSnackBar(text); });
}

// Read from the recorder at each call, with no copy kept here; actionChanged tells the page to
// read it again.
bool TechnicianAdulticideTrackerViewModel::busy() const
{
    return m_recorder->action() != AdulticideRouteRecorder::Action::none;
}

// Also serves Resume. The wait for a position may end after the page is closed, while the recorder
// goes on, so the callback holds a QPointer and does nothing once the view model is gone.
void TechnicianAdulticideTrackerViewModel::start()
{
    UncaughtErrors::runDetached(m_recorder->start(
        m_id, viewContext(),
        [view = QPointer(this)](AdulticideRouteRecorder::PositionWait wait, const QString &reason) {
            if (view) {
                view->setPosition(wait, reason);
            }
        }));
}

void TechnicianAdulticideTrackerViewModel::setPosition(AdulticideRouteRecorder::PositionWait wait,
                                                       const QString &reason)
{
    // Both values are compared, because a new reason changes the text even when the wait state
    // stays the same.
    if (wait != m_positionWait || reason != m_positionReason) {
        m_positionWait = wait;
        m_positionReason = reason;
        emit positionChanged();
    }
}

QString TechnicianAdulticideTrackerViewModel::positionState() const
{
    switch (m_positionWait) {
    case AdulticideRouteRecorder::PositionWait::waiting:
        return QStringLiteral("waiting");
    case AdulticideRouteRecorder::PositionWait::unavailable:
        return QStringLiteral("unavailable");
    case AdulticideRouteRecorder::PositionWait::none:
        break;
    }
    return QStringLiteral("none");
}

// The reason is used only for the unavailable state. The text is built at each read, so it follows
// the language.
QString TechnicianAdulticideTrackerViewModel::positionText() const
{
    switch (m_positionWait) {
    case AdulticideRouteRecorder::PositionWait::waiting:
        return m_localizer.catalogue().campaignPositionWaiting();
    case AdulticideRouteRecorder::PositionWait::unavailable:
        return m_localizer.catalogue().campaignPositionUnavailable(m_positionReason);
    case AdulticideRouteRecorder::PositionWait::none:
        break;
    }
    return QString();
}

QString TechnicianAdulticideTrackerViewModel::positionHint() const
{
    switch (m_positionWait) {
    case AdulticideRouteRecorder::PositionWait::waiting:
        return m_localizer.catalogue().campaignPositionWaitingHint();
    case AdulticideRouteRecorder::PositionWait::unavailable:
        return m_localizer.catalogue().campaignPositionUnavailableHint();
    case AdulticideRouteRecorder::PositionWait::none:
        break;
    }
    return QString();
}

void TechnicianAdulticideTrackerViewModel::pause()
{
    UncaughtErrors::runDetached(m_recorder->pause(m_id));
}

// Returning from here does not mean the route is saved; the page leaves only when routeSaved
// arrives with this campaign's id.
void TechnicianAdulticideTrackerViewModel::stop()
{
    UncaughtErrors::runDetached(m_recorder->stop(m_id));
}
