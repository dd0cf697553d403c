// Camera set-up and moves shared by the campaign maps.
#include "core/map/campaign_map_view_model.h"

#include "l10n/generated/app_localizations.h"

#include <QJSValue>
#include <QTimer>

#include <cmath>

namespace campaign_map {

// Keys are the names pointsFrom expects back when QML returns such a list.
QVariantMap toVariant(const GeoPoint &point)
{
    return {{QStringLiteral("latitude"), point.latitude}, {QStringLiteral("longitude"), point.longitude}};
}

QVariantList toVariantList(const std::vector<GeoPoint> &points)
{
    QVariantList list;
    list.reserve(qsizetype(points.size()));
    for (const GeoPoint &point : points) {
        list.append(toVariant(point));
    }
    return list;
}

std::vector<GeoPoint> pointsFrom(const QVariantList &points)
{
    return MapController::pointsFrom(points);
}

MapRoute routeFrom(const QVariant &value)
{
    // A MapRoute passes through as it is, with no trip through a list of points.
    if (value.metaType() == QMetaType::fromType<MapRoute>()) {
        return value.value<MapRoute>();
    }
    // A JavaScript array can arrive wrapped in a QJSValue, so it is unwrapped to a plain list
    // first. A value that converts to no list gives an empty route.
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        return MapRoute(pointsFrom(value.value<QJSValue>().toVariant().toList()));
    }
    return MapRoute(pointsFrom(value.toList()));
}

} // namespace campaign_map

using namespace campaign_map;

CampaignMapViewModel::CampaignMapViewModel(QObject *parent) : QObject(parent) {}

void CampaignMapViewModel::setController(MapController *controller)
{
    // The first controller wins: while it lives, a later one is ignored, because the initial
    // camera and the signal connections belong to it.
    if (controller == m_controller || m_controller) {
        return;
    }
    m_controller = controller;
    emit controllerChanged();
    if (m_completed) {
        attach();
    }
}

void CampaignMapViewModel::setLocalizer(Localizer *localizer)
{
    if (localizer == m_localizer) {
        return;
    }
    // The old localizer must stop driving textsChanged before the new one is connected.
    disconnect(m_languageConnection);
    m_localizer = localizer;
    if (localizer) {
        m_languageConnection =
            connect(localizer, &Localizer::languageChanged, this, &CampaignMapViewModel::textsChanged);
    }
    // Emitted for a null localizer too, since the texts then go away.
    emit textsChanged();
}

const AppLocalizations *CampaignMapViewModel::texts() const
{
    return m_localizer ? &m_localizer->catalogue() : nullptr;
}

void CampaignMapViewModel::componentComplete()
{
    // m_completed starts true and only classBegin clears it, so a view model built in C++ attaches
    // as soon as it has a controller, while one built by QML waits here until its first properties
    // are set.
    m_completed = true;
    if (m_controller) {
        attach();
    }
}

void CampaignMapViewModel::attach()
{
    // Runs from setController or componentComplete, whichever comes last.
    if (m_attached || !m_controller) {
        return;
    }
    m_attached = true;
    if (const std::optional<double> largest = cameraMaxZoom()) {
        m_controller->setMaxZoom(*largest);
    }
    const InitialCamera initial = initialCamera();
    m_initialFit = initial.fit;
    m_controller->moveTo(initial.center, initial.zoom);
    // Connected after the first move, so signals emitted during that move do not reach the
    // handlers.
    connect(m_controller, &MapController::mapReady, this, &CampaignMapViewModel::onMapReady);
    connect(m_controller, &MapController::cameraMoved, this,
            [this](bool byGesture) { cameraMoved(byGesture); });
    connect(m_controller, &MapController::tapped, this,
            [this](double, double, double x, double y) { tapped(x, y); });
    // A controller that was ready before the connection would not announce it again for this view
    // model.
    if (m_controller->isReady()) {
        onMapReady();
    }
}

void CampaignMapViewModel::onMapReady()
{
    if (_initialFitDone) {
        return;
    }
    // Set before the fit and the handler run, so both already see the flag and a repeated mapReady
    // signal does nothing.
    _initialFitDone = true;
    // The view's initial camera fit comes first; then the map's own handler.
    if (m_initialFit) {
        fitCamera(*m_initialFit);
    }
    mapReady(m_initialFit.has_value());
    emit initialFitDoneChanged();
}

void CampaignMapViewModel::fitCamera(const CameraFit &fit)
{
    if (!m_controller) {
        return;
    }
    m_controller->fitBounds(fit.points, fitInset, fit.maxZoom.value_or(m_controller->maxZoom()));
}

void CampaignMapViewModel::_moveCameraForcingTileRefresh(const GeoPoint &position, double zoom)
{
    if (!m_controller) {
        return;
    }
    // The sign flips before use: from 1, a first call at zoom 16 goes to 15.9999 and a second at
    // 16 goes to 16.0001.
    _zoomNudgeSign = -_zoomNudgeSign;
    m_controller->moveTo(position, zoom + _zoomNudgeSign * nudge);
}

void CampaignMapViewModel::afterFrame(std::function<void()> move)
{
    // The timer is bound to this object and dies with it; the controller can vanish on its own, so
    // it is tested when the move runs.
    QTimer::singleShot(0, this, [this, move = std::move(move)] {
        if (m_controller) {
            move();
        }
    });
}
