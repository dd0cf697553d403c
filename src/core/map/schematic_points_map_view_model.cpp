// Numbered larvicide points and the camera that shows them.
#include "core/map/schematic_points_map_view_model.h"

#include "l10n/generated/app_localizations.h"

#include <cmath>

using namespace campaign_map;

// Keeps the list of larvicide points, hands it to QML as numbered, coloured entries and moves the
// camera to show them. A new list, from QML or from C++, ends in the same setter, which signals
// the change and refits the camera only when the count differs. The first fit is left to
// mapReady(), so changes before it do not move the camera.
SchematicPointsMapViewModel::SchematicPointsMapViewModel(QObject *parent) : CampaignMapViewModel(parent) {}

InitialCamera SchematicPointsMapViewModel::initialCameraFor(const std::vector<MapPointMarker> &markers)
{
    InitialCamera camera;
    // The first point is the centre, and a fit is added only from two points on, as one has no
    // extent to fit.
    camera.center = markers.empty() ? defaultCenter : markers.front().point;
    camera.zoom = markers.empty() ? emptyZoom : markerZoom;
    if (markers.size() >= 2) {
        std::vector<GeoPoint> points;
        for (const MapPointMarker &marker : markers) {
            points.push_back(marker.point);
        }
        camera.fit = CameraFit{std::move(points), maxZoom};
    }
    return camera;
}

std::vector<GeoPoint> SchematicPointsMapViewModel::points() const
{
    std::vector<GeoPoint> points;
    points.reserve(m_markers.size());
    for (const MapPointMarker &marker : m_markers) {
        points.push_back(marker.point);
    }
    return points;
}

QVariantList SchematicPointsMapViewModel::markers() const
{
    QVariantList list;
    for (const MapPointMarker &marker : m_markers) {
        QVariantMap entry = toVariant(marker.point);
        entry.insert(QStringLiteral("treated"), marker.treated);
        list.append(entry);
    }
    return list;
}

void SchematicPointsMapViewModel::setMarkers(const QVariantList &markers)
{
    std::vector<MapPointMarker> parsed;
    for (const QVariant &entry : markers) {
        // Parsed one entry at a time so that each point keeps its own flag. If the second of three
        // entries holds no point, the first and third remain, still with their own "treated"
        // values; a missing flag reads as false.
        const std::vector<GeoPoint> point = pointsFrom({entry});
        if (!point.empty()) {
            parsed.push_back({point.front(), entry.toMap().value(QStringLiteral("treated")).toBool()});
        }
    }
    setMarkers(std::move(parsed));
}

void SchematicPointsMapViewModel::setMarkers(std::vector<MapPointMarker> markers)
{
    // An equal list sends no signal, so QML bindings that write the same value again cause no
    // redraw.
    if (markers == m_markers) {
        return;
    }
    // Taken before the move below replaces the list.
    const std::size_t before = m_markers.size();
    m_markers = std::move(markers);
    emit markersChanged();
    // Going from 3 to 4 points refits, while a changed flag or a shifted point only redraws and
    // leaves the user's view alone. The fit waits for afterFrame() instead of running inside the
    // setter.
    if (_initialFitDone && m_markers.size() != before) {
        afterFrame([this] { _fitAllPoints(); });
    }
}

QVariantList SchematicPointsMapViewModel::numberedMarkers() const
{
    QVariantList list;
    int number = 0;
    for (const MapPointMarker &marker : m_markers) {
        QVariantMap entry = toVariant(marker.point);
        // Incremented before use, so the first disc shows 1.
        entry.insert(QStringLiteral("number"), ++number);
        entry.insert(QStringLiteral("treated"), marker.treated);
        entry.insert(QStringLiteral("color"), marker.treated ? treatedColor : untreatedColor);
        list.append(entry);
    }
    return list;
}

QString SchematicPointsMapViewModel::noPointsText() const
{
    const AppLocalizations *t = texts();
    return t ? t->mapNoPoints() : QString();
}

void SchematicPointsMapViewModel::mapReady(bool hadInitialFit)
{
    // A map that was already fitted keeps its present view; only one without an earlier fit is
    // moved to the points.
    if (hadInitialFit) {
        _nudgeCurrentCamera();
    } else {
        _fitAllPoints();
    }
}

void SchematicPointsMapViewModel::_fitAllPoints()
{
    if (!controller()) {
        return;
    }
    if (m_markers.empty()) {
        _nudgeCurrentCamera();
        return;
    }
    // A single point gives a box without size, from which no useful zoom follows, so the fixed 18
    // is used.
    if (m_markers.size() == 1) {
        _moveCameraForcingTileRefresh(m_markers.front().point, markerZoom);
        return;
    }
    const std::optional<GeoBounds> bounds = GeoBounds::around(points());
    // The limit of 20 matters when points lie very close together or coincide, where the box alone
    // would ask for an extreme zoom.
    const MapCamera fitted = controller()->camera().fitted(*bounds, fitInset, maxZoom);
    _moveCameraForcingTileRefresh(fitted.center, fitted.zoom);
}

void SchematicPointsMapViewModel::_nudgeCurrentCamera()
{
    if (controller()) {
        // The target is the camera's own centre and zoom, so the user's view stays where it is.
        _moveCameraForcingTileRefresh(controller()->camera().center, controller()->zoom());
    }
}
