// Camera moves, projection and gestures of one map view.
#include "core/map/map_controller.h"

#include "core/map/map_route.h"
#include "core/map/map_tile_image_provider.h"

#include <QGuiApplication>
#include <QJSValue>
#include <QQmlEngine>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

// Moves, resizes and gestures all end in setCamera or viewportResized, which raise m_revision and
// update the tile grid before cameraChanged goes out, so whoever reacts to that signal finds the
// grid in step. Pointer events form a small state machine: a press arms it, enough movement turns
// it into a pan, and a release without a pan starts the tap timer, which a double click, a drag or
// a pinch stops. An empty m_pressPoint means no press is active, and drags and releases are then
// ignored.
MapController::MapController(QObject *parent)
    : QObject(parent), m_tileGrid(new TileGridModel(buildMapboxStreetsTileLayer(), this))
{
    m_tapTimer.setSingleShot(true);
    m_tapTimer.setInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    connect(&m_tapTimer, &QTimer::timeout, this, [this] {
        const GeoPoint at = m_camera.fromView(m_pendingTap);
        emit tapped(at.latitude, at.longitude, m_pendingTap.x(), m_pendingTap.y());
    });
}

void MapController::componentComplete()
{
    // The engine is looked up here because a QML object has none yet inside its constructor; a
    // controller created outside QML gets null and installs nothing.
    if (QQmlEngine *engine = qmlEngine(this)) {
        MapTileImageProvider::installOn(*engine);
    }
}

void MapController::setViewportWidth(double width)
{
    if (width == m_camera.viewport.width()) {
        return;
    }
    m_camera.viewport.setWidth(width);
    viewportResized();
}

void MapController::setViewportHeight(double height)
{
    if (height == m_camera.viewport.height()) {
        return;
    }
    m_camera.viewport.setHeight(height);
    viewportResized();
}

// The centre and zoom stay as they are, so this bypasses setCamera and reports no cameraMoved, but
// view pixels shift with the size and the revision must still rise.
void MapController::viewportResized()
{
    emit viewportChanged();
    ++m_revision;
    m_tileGrid->update(m_camera);
    emit cameraChanged();
    // Width and height arrive through separate setters: after a width of 800 alone the size is
    // still empty, so mapReady waits for the second one.
    if (!m_ready && !m_camera.viewport.isEmpty()) {
        m_ready = true;
        emit mapReady();
    }
}

void MapController::setMinZoom(double zoom)
{
    if (zoom != m_minZoom) {
        m_minZoom = zoom;
        emit limitsChanged();
    }
}

void MapController::setMaxZoom(double zoom)
{
    if (zoom != m_maxZoom) {
        m_maxZoom = zoom;
        emit limitsChanged();
    }
}

double MapController::clampZoom(double zoom) const
{
    // std::clamp is undefined when its lower bound exceeds the upper, so the minimum wins: limits
    // 5 and 3 give 5.
    return std::clamp(zoom, m_minZoom, std::max(m_minZoom, m_maxZoom));
}

void MapController::setCamera(const MapCamera &camera, bool byGesture)
{
    m_camera = camera;
    // A pan can carry the centre across the date line; longitude 181 becomes -179.
    m_camera.center = MapCamera::normalised(camera.center);
    ++m_revision;
    m_tileGrid->update(m_camera);
    emit cameraChanged();
    // Moves made before the view has a size are kept and signalled by cameraChanged, but not
    // reported as moves.
    if (m_ready) {
        emit cameraMoved(byGesture);
    }
}

void MapController::moveTo(const GeoPoint &center, double zoom)
{
    MapCamera moved = m_camera;
    moved.center = center;
    moved.zoom = clampZoom(zoom);
    setCamera(moved, false);
}

void MapController::moveTo(double latitude, double longitude, double zoom)
{
    moveTo(GeoPoint{latitude, longitude}, zoom);
}

void MapController::fitBounds(const std::vector<GeoPoint> &points, double inset,
                              std::optional<double> maxZoom)
{
    const std::optional<GeoBounds> bounds = GeoBounds::around(points);
    if (!bounds) {
        return;
    }
    const double largest = maxZoom.value_or(std::min(m_maxZoom, defaultFitZoom));
    MapCamera fitted = m_camera.fitted(*bounds, inset, largest);
    // A caller's maxZoom replaces the default and may lie outside the limits. Raising the zoom to
    // m_minZoom can leave part of the box out of view.
    fitted.zoom = clampZoom(fitted.zoom);
    setCamera(fitted, false);
}

void MapController::fitBounds(const QVariantList &points, double inset, const QVariant &maxZoom)
{
    std::optional<double> largest;
    bool isNumber = false;
    const double value = maxZoom.toDouble(&isNumber);
    // NaN and infinity convert without error, so they need their own test; such a value counts as
    // no limit.
    if (maxZoom.isValid() && !maxZoom.isNull() && isNumber && std::isfinite(value)) {
        largest = value;
    }
    fitBounds(pointsFrom(points), inset, largest);
}

std::vector<GeoPoint> MapController::pointsFrom(const QVariantList &points)
{
    std::vector<GeoPoint> result;
    result.reserve(points.size());
    for (const QVariant &entry : points) {
        const QVariantMap map = entry.toMap();
        bool latitudeOk = false;
        bool longitudeOk = false;
        const double latitude = map.value(QStringLiteral("latitude")).toDouble(&latitudeOk);
        const double longitude = map.value(QStringLiteral("longitude")).toDouble(&longitudeOk);
        if (latitudeOk && longitudeOk && std::isfinite(latitude) && std::isfinite(longitude)) {
            result.push_back({latitude, longitude});
        }
    }
    return result;
}

QPointF MapController::project(double latitude, double longitude) const
{
    return m_camera.toView({latitude, longitude});
}

QVariant MapController::projectPath(const QVariant &path) const
{
    if (path.metaType() == QMetaType::fromType<MapRoute>()) {
        return QVariant::fromValue(projectRoute(path.value<MapRoute>(), m_camera));
    }
    // A script array may come wrapped in a QJSValue, which must be unwrapped before its entries
    // can be listed.
    const QVariantList points = path.metaType() == QMetaType::fromType<QJSValue>()
                                    ? path.value<QJSValue>().toVariant().toList()
                                    : path.toList();
    QVariantList pixels;
    for (const GeoPoint &point : pointsFrom(points)) {
        pixels.append(m_camera.toView(point));
    }
    return pixels;
}

QVariantMap MapController::coordinateAt(double x, double y) const
{
    const GeoPoint at = m_camera.fromView({x, y});
    return {{QStringLiteral("latitude"), at.latitude}, {QStringLiteral("longitude"), at.longitude}};
}

void MapController::pressAt(double x, double y)
{
    m_pressPoint = QPointF(x, y);
    m_lastDragPoint = QPointF(x, y);
    m_dragging = false;
}

void MapController::dragTo(double x, double y)
{
    if (!m_pressPoint) {
        return;
    }
    const QPointF point(x, y);
    if (!m_dragging) {
        const double distance = QLineF(*m_pressPoint, point).length();
        if (distance < QGuiApplication::styleHints()->startDragDistance()) {
            return;
        }
        m_dragging = true;
        m_tapTimer.stop();
    }
    // The first delta reaches back to the press, so the content catches up with the pointer:
    // pressed at x 100 and first past the threshold at 112, it pans 12 pixels.
    const QPointF delta = point - m_lastDragPoint;
    m_lastDragPoint = point;
    setCamera(m_camera.pannedBy(delta), true);
}

void MapController::releaseAt(double x, double y)
{
    if (!m_pressPoint) {
        return;
    }
    if (!m_dragging && !m_releaseEndsDoubleClick) {
        m_pendingTap = QPointF(x, y);
        m_tapTimer.start();
    }
    m_releaseEndsDoubleClick = false;
    m_pressPoint.reset();
    m_dragging = false;
}

void MapController::doubleClickAt(double x, double y)
{
    m_tapTimer.stop();
    m_releaseEndsDoubleClick = true;
    // Rounding first lands on whole levels: 12.4 goes to 13 and 12.6 to 14, within the limits.
    setCamera(m_camera.zoomedAround({x, y}, clampZoom(std::round(m_camera.zoom) + 1)), true);
}

void MapController::wheelAt(double x, double y, double angleDeltaY)
{
    if (angleDeltaY == 0) {
        return;
    }
    const double zoom = clampZoom(m_camera.zoom + angleDeltaY / 120.0 * wheelZoomStep);
    // At a zoom limit the clamped value equals the current one, and no move is reported.
    if (zoom == m_camera.zoom) {
        return;
    }
    setCamera(m_camera.zoomedAround({x, y}, zoom), true);
}

void MapController::pinchStarted()
{
    m_pinchStartZoom = m_camera.zoom;
    m_tapTimer.stop();
    // Dropping the press keeps the finger that began it from panning alongside the pinch.
    m_pressPoint.reset();
}

void MapController::pinchUpdated(double centroidX, double centroidY, double scale, double dx, double dy)
{
    // Written as a negation so that NaN is turned away too.
    if (!(scale > 0) || !std::isfinite(scale)) {
        return;
    }
    MapCamera moved = m_camera.pannedBy({dx, dy});
    // The pan brings the content under the new centroid before the zoom holds it there. Scale
    // counts from the pinch's start, hence the saved zoom: from 10, scale 2 gives 11 and 0.5 gives
    // 9.
    moved = moved.zoomedAround({centroidX, centroidY}, clampZoom(m_pinchStartZoom + std::log2(scale)));
    setCamera(moved, true);
}
