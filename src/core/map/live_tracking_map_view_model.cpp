// Following the technician on the live tracking map.
#include "core/map/live_tracking_map_view_model.h"

#include "l10n/generated/app_localizations.h"

#include <QTimer>

using namespace campaign_map;

LiveTrackingMapViewModel::LiveTrackingMapViewModel(QObject *parent) : CampaignMapViewModel(parent) {}

// Centres on the last recorded point, else on the start of the route, else on the default place.
// The centre and zoom serve until the view has a size; from two points on, the fit then replaces
// them.
InitialCamera LiveTrackingMapViewModel::initialCameraFor(const std::vector<GeoPoint> &kml,
                                                         const std::vector<GeoPoint> &technician)
{
    InitialCamera camera;
    const bool hasPoints = !kml.empty() || !technician.empty();
    camera.center = !technician.empty() ? technician.back() : !kml.empty() ? kml.front() : defaultCenter;
    camera.zoom = hasPoints ? pointsZoom : emptyZoom;
    std::vector<GeoPoint> all = kml;
    all.insert(all.end(), technician.begin(), technician.end());
    if (all.size() >= 2) {
        camera.fit = CameraFit{std::move(all), std::nullopt};
    }
    return camera;
}

std::vector<GeoPoint> LiveTrackingMapViewModel::allPoints() const
{
    // The route by the corners of its box: the same fit.
    std::vector<GeoPoint> all = m_route.fitPoints();
    all.insert(all.end(), m_technician.begin(), m_technician.end());
    return all;
}

void LiveTrackingMapViewModel::setKmlPoints(const QVariant &points)
{
    // Each setter passes the other inputs unchanged, so comparison, following and signals are
    // handled in updateInputs alone.
    updateInputs(routeFrom(points), m_technician, m_tracking);
}

void LiveTrackingMapViewModel::setKmlRoute(const MapRoute &route)
{
    updateInputs(route, m_technician, m_tracking);
}

void LiveTrackingMapViewModel::setTechnicianPoints(const QVariantList &points)
{
    updateInputs(m_route, pointsFrom(points), m_tracking);
}

void LiveTrackingMapViewModel::setTracking(bool tracking)
{
    updateInputs(m_route, m_technician, tracking);
}

void LiveTrackingMapViewModel::setInputs(std::vector<GeoPoint> kml, std::vector<GeoPoint> technician,
                                         bool tracking)
{
    updateInputs(MapRoute(std::move(kml)), std::move(technician), tracking);
}

void LiveTrackingMapViewModel::updateInputs(MapRoute kml, std::vector<GeoPoint> technician, bool tracking)
{
    // Equal inputs end here, so a QML binding that writes the same values again emits nothing and
    // moves nothing.
    if (kml == m_route && technician == m_technician && tracking == m_tracking) {
        return;
    }
    // Only the first change of an update saves the old inputs; later ones keep that snapshot, so
    // the comparison spans the whole update. Before the camera is attached nothing is saved,
    // because initialCamera reads the inputs itself.
    if (attached() && !m_beforeUpdate) {
        m_beforeUpdate = Inputs{m_route, m_technician, m_tracking};
        scheduleUpdate();
    }
    // Tracking that starts or resumes follows again, whatever else changes
    // in the same update.
    if (!m_tracking && tracking) {
        _followTechnician = true;
    }
    if (!(kml == m_route)) {
        m_route = std::move(kml);
    }
    if (technician != m_technician) {
        m_technician = std::move(technician);
        m_technicianList = toVariantList(m_technician);
    }
    m_tracking = tracking;
    emit inputsChanged();
    // showRecenter depends on tracking as well as on following, so its signal must fire here too.
    emit followChanged();
}

void LiveTrackingMapViewModel::scheduleUpdate()
{
    // QML sets the inputs one property at a time: they are compared once,
    // when the update that set them is over.
    QTimer::singleShot(0, this, [this] {
        if (m_beforeUpdate) {
            const Inputs old = std::move(*m_beforeUpdate);
            // Cleared before the comparison, so that an input changed during it starts a new
            // snapshot and a new timer.
            m_beforeUpdate.reset();
            inputsUpdated(old);
        }
    });
}

void LiveTrackingMapViewModel::inputsUpdated(const Inputs &old)
{
    // (Tracking that resumes turned following on in setInputs.)
    if (!_initialFitDone) {
        return;
    }
    // A planned route where there was none: show everything, once.
    if (old.kml.isEmpty() && !m_route.isEmpty()) {
        afterFrame([this] { _fitAllPoints(); });
        // Returning here keeps a point recorded in the same update from moving the camera away
        // from the whole route. Replacing one route by another does not come this way and makes no
        // fit.
        return;
    }
    if (!m_tracking || !_followTechnician) {
        return;
    }
    // The number of points decides: a path of the same length with other values does not move the
    // camera.
    if (m_technician.size() != old.technician.size() && !m_technician.empty()) {
        afterFrame([this] {
            // The path is read again when the move runs, as it may have been emptied or have grown
            // since.
            if (!m_technician.empty()) {
                _moveCameraForcingTileRefresh(m_technician.back(), controller()->zoom());
            }
        });
    }
}

void LiveTrackingMapViewModel::mapReady(bool hadInitialFit)
{
    // Without an initial fit there were fewer than two points at attach time; more may have
    // arrived since, so the current ones are shown now.
    if (!hadInitialFit) {
        _fitAllPoints();
    }
}

void LiveTrackingMapViewModel::cameraMoved(bool byGesture)
{
    // Moves made by the view model itself are not gestures and must not end the following. A
    // gesture while nothing is recorded leaves it on as well.
    if (byGesture && m_tracking && _followTechnician) {
        setFollow(false);
    }
}

void LiveTrackingMapViewModel::_fitAllPoints()
{
    const std::vector<GeoPoint> all = allPoints();
    if (all.empty() || !controller()) {
        return;
    }
    // A single position has no extent to fit, so it gets a fixed zoom.
    if (all.size() == 1) {
        controller()->moveTo(all.front(), onePointZoom);
        return;
    }
    fitCamera(CameraFit{all, std::nullopt});
}

void LiveTrackingMapViewModel::_recenterOnTechnician()
{
    // Following resumes even when there is no recorded point to move to yet; the next one then
    // moves the camera.
    setFollow(true);
    if (!m_technician.empty() && controller()) {
        _moveCameraForcingTileRefresh(m_technician.back(), controller()->zoom());
    }
}

void LiveTrackingMapViewModel::setFollow(bool follow)
{
    if (follow != _followTechnician) {
        _followTechnician = follow;
        emit followChanged();
    }
}

QVariant LiveTrackingMapViewModel::routeStart() const
{
    // Without a route this is an invalid QVariant, not a map with zero coordinates.
    return m_route.isEmpty() ? QVariant() : QVariant(toVariant(m_route.points().front()));
}

QVariant LiveTrackingMapViewModel::livePosition() const
{
    return m_technician.empty() ? QVariant() : QVariant(toVariant(m_technician.back()));
}

QString LiveTrackingMapViewModel::waitingText() const
{
    const AppLocalizations *t = texts();
    return t ? t->mapWaitingForGps() : QString();
}
