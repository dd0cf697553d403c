// What the three campaign maps (live tracking, schematic points, schematic
// track) share: the controller of their slippy-map view, the initial camera
// they set before the view has a size and the fit they make once it has one,
// the state kept per map (_initialFitDone, _zoomNudgeSign), the tiny zoom
// nudge that makes the view ask for its tiles again, and moves that wait for
// the current frame. Each map's QML creates its view model with the map's
// controller and the screen's Localizer; the view model decides every camera
// move and every text.
//
// Not the map view itself (map_controller.h) nor its tiles.
#pragma once

#include "core/map/map_controller.h"
#include "core/map/map_route.h"
#include "l10n/localizer.h"
#include "shared/models/geo_point.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace campaign_map {

// Where a map looks while it has nothing to show (Milan).
inline constexpr GeoPoint defaultCenter{45.4642, 9.19};
inline constexpr double emptyZoom = 13;
inline constexpr double fitInset = 48;
inline constexpr double nudge = 0.0001;

// Colours that carry meaning on maps.
inline const QColor plannedRouteColor{0x2F, 0x6F, 0xED};  // 0xFF2F6FED
inline const QColor recordedPathColor{0xFF, 0x6B, 0x35};  // 0xFFFF6B35
inline const QColor treatedColor{0x2F, 0xBF, 0x71};       // 0xFF2FBF71
inline const QColor untreatedColor{0xE5, 0x39, 0x35};     // 0xFFE53935
inline const QColor selectedPointColor{0x10, 0x23, 0x47}; // 0xFF102347

// A fit of the camera to positions; no maxZoom: the view's own limit.
struct CameraFit {
    std::vector<GeoPoint> points;
    std::optional<double> maxZoom;
};

// The camera a map starts with, and the fit it makes once the view has a size.
struct InitialCamera {
    GeoPoint center;
    double zoom = emptyZoom;
    std::optional<CameraFit> fit;
};

// {latitude, longitude} for QML.
QVariantMap toVariant(const GeoPoint &point);
QVariantList toVariantList(const std::vector<GeoPoint> &points);
// Entries with a finite latitude and longitude.
std::vector<GeoPoint> pointsFrom(const QVariantList &points);
// A planned route handed over from QML: a MapRoute as it is, or a list of
// {latitude, longitude} (its entries with a finite latitude and longitude).
MapRoute routeFrom(const QVariant &value);

} // namespace campaign_map

class CampaignMapViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(MapController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(Localizer *localizer READ localizer WRITE setLocalizer NOTIFY textsChanged)
    // Set once, when the view first had a size and made its first fit.
    Q_PROPERTY(bool initialFitDone READ initialFitDone NOTIFY initialFitDoneChanged)

public:
    explicit CampaignMapViewModel(QObject *parent = nullptr);

    MapController *controller() const { return m_controller; }
    // The map's controller: the view model sets the initial camera on it and
    // follows its ready, camera and tap events. Set once.
    void setController(MapController *controller);
    Localizer *localizer() const { return m_localizer; }
    void setLocalizer(Localizer *localizer);

    bool initialFitDone() const { return _initialFitDone; }
    int zoomNudgeSign() const { return _zoomNudgeSign; }

    void classBegin() override { m_completed = false; }
    void componentComplete() override;

signals:
    void controllerChanged();
    void textsChanged();
    void initialFitDoneChanged();

protected:
    // The camera for the inputs as they are when the map is built.
    virtual campaign_map::InitialCamera initialCamera() const = 0;
    // Once, when the view first has a size (_initialFitDone is then set),
    // after the initial fit when there was one.
    virtual void mapReady(bool hadInitialFit) = 0;
    virtual void cameraMoved(bool /*byGesture*/) {}
    virtual void tapped(double /*x*/, double /*y*/) {}
    // Largest zoom of the view (the points map stops at 20).
    virtual std::optional<double> cameraMaxZoom() const { return std::nullopt; }

    // Moves to the position at zoom ± 0.0001, the sign alternating from one
    // call to the next (first below): the view asks for its tiles again and
    // repeated calls never drift.
    void _moveCameraForcingTileRefresh(const GeoPoint &position, double zoom);
    // Fits the camera to the positions with the 48-pixel inset.
    void fitCamera(const campaign_map::CameraFit &fit);
    // Runs the move after the current frame, if the map is still shown.
    void afterFrame(std::function<void()> move);
    // Whether the initial camera was given to the controller (inputs set
    // before then are the map's first inputs, not changes).
    bool attached() const { return m_attached; }
    // The texts of the UI language; nullptr without a localizer.
    const AppLocalizations *texts() const;

    bool _initialFitDone = false;
    int _zoomNudgeSign = 1;

private:
    void attach();
    void onMapReady();

    QPointer<MapController> m_controller;
    QPointer<Localizer> m_localizer;
    QMetaObject::Connection m_languageConnection;
    bool m_completed = true;
    bool m_attached = false;
    std::optional<campaign_map::CameraFit> m_initialFit;
};
