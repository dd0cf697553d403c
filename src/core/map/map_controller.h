// The controller of one map view: holds the camera, moves it (to a centre and
// zoom, or to fit a set of positions), projects positions to pixels of the
// view, keeps the tile grid in step, turns the raw pointer events the view
// forwards into pans, zooms and taps, and reports them:
// - mapReady once, when the view first has a size;
// - cameraMoved on every move, with whether a gesture caused it;
// - tapped with the position and view pixel of a single tap (reported once
//   the double-click interval has passed without a second click).
// QML binds to `revision` to follow the camera.
#pragma once

#include "core/map/map_camera.h"
#include "core/map/tile_grid_model.h"

#include <QObject>
#include <QPointF>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class MapController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(double latitude READ latitude NOTIFY cameraChanged)
    Q_PROPERTY(double longitude READ longitude NOTIFY cameraChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY cameraChanged)
    Q_PROPERTY(int revision READ revision NOTIFY cameraChanged)
    Q_PROPERTY(double viewportWidth READ viewportWidth WRITE setViewportWidth NOTIFY viewportChanged)
    Q_PROPERTY(double viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY viewportChanged)
    Q_PROPERTY(double minZoom READ minZoom WRITE setMinZoom NOTIFY limitsChanged)
    Q_PROPERTY(double maxZoom READ maxZoom WRITE setMaxZoom NOTIFY limitsChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY mapReady)
    Q_PROPERTY(TileGridModel *tileGrid READ tileGrid CONSTANT)

public:
    // One wheel notch (120 units) zooms by this much.
    static constexpr double wheelZoomStep = 1.0;
    // A fit with neither a largest zoom nor an extent (one point) stops here.
    static constexpr double defaultFitZoom = 18.0;

    explicit MapController(QObject *parent = nullptr);

    const MapCamera &camera() const { return m_camera; }
    double latitude() const { return m_camera.center.latitude; }
    double longitude() const { return m_camera.center.longitude; }
    double zoom() const { return m_camera.zoom; }
    int revision() const { return m_revision; }
    double viewportWidth() const { return m_camera.viewport.width(); }
    double viewportHeight() const { return m_camera.viewport.height(); }
    void setViewportWidth(double width);
    void setViewportHeight(double height);
    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }
    void setMinZoom(double zoom);
    void setMaxZoom(double zoom);
    bool isReady() const { return m_ready; }
    TileGridModel *tileGrid() const { return m_tileGrid; }

    // Moves the camera (not a gesture).
    void moveTo(const GeoPoint &center, double zoom);
    Q_INVOKABLE void moveTo(double latitude, double longitude, double zoom);
    // Fits the camera to the positions with `inset` pixels free on every
    // side, no closer than maxZoom when given. Nothing for no positions.
    void fitBounds(const std::vector<GeoPoint> &points, double inset, std::optional<double> maxZoom);
    // points: a list of {latitude, longitude}; maxZoom: a number, or
    // undefined/null for none.
    Q_INVOKABLE void fitBounds(const QVariantList &points, double inset, const QVariant &maxZoom = {});
    // The view pixel of a position.
    QPointF project(const GeoPoint &point) const { return m_camera.toView(point); }
    Q_INVOKABLE QPointF project(double latitude, double longitude) const;
    // The view pixels of a path: a MapRoute, thinned to what the view shows
    // (projectRoute), as one QPolygonF; or a list of {latitude, longitude},
    // as a list of points.
    Q_INVOKABLE QVariant projectPath(const QVariant &path) const;
    // {latitude, longitude} at a view pixel.
    Q_INVOKABLE QVariantMap coordinateAt(double x, double y) const;

    // Raw pointer events forwarded by the view, in view pixels.
    Q_INVOKABLE void pressAt(double x, double y);
    Q_INVOKABLE void dragTo(double x, double y);
    Q_INVOKABLE void releaseAt(double x, double y);
    Q_INVOKABLE void doubleClickAt(double x, double y);
    Q_INVOKABLE void wheelAt(double x, double y, double angleDeltaY);
    Q_INVOKABLE void pinchStarted();
    // scale: relative to the pinch's start; centroid in view pixels, with the
    // distance it moved since the last update.
    Q_INVOKABLE void pinchUpdated(double centroidX, double centroidY, double scale, double dx, double dy);

    // The positions of a list of {latitude, longitude}; entries without
    // both numbers are skipped.
    static std::vector<GeoPoint> pointsFrom(const QVariantList &points);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void cameraChanged();
    void viewportChanged();
    void limitsChanged();
    void mapReady();
    void cameraMoved(bool byGesture);
    void tapped(double latitude, double longitude, double x, double y);

private:
    void setCamera(const MapCamera &camera, bool byGesture);
    void viewportResized();
    double clampZoom(double zoom) const;

    MapCamera m_camera;
    TileGridModel *m_tileGrid;
    double m_minZoom = 0;
    double m_maxZoom = 22;
    int m_revision = 0;
    bool m_ready = false;

    // Gesture state.
    std::optional<QPointF> m_pressPoint;
    QPointF m_lastDragPoint;
    bool m_dragging = false;
    // The release that ends a double click is no tap.
    bool m_releaseEndsDoubleClick = false;
    double m_pinchStartZoom = 0;
    QTimer m_tapTimer;
    QPointF m_pendingTap;
};
