// The live tracking map of the adulticide tracker: the planned route (KML),
// the path recorded so far and the technician's position. While tracking
// runs the camera follows each new recorded point until the technician moves
// the map by hand; a re-centre button then brings it back. Holds the map's
// state (_initialFitDone, _followTechnician, _zoomNudgeSign) and decides
// every camera move; LiveTrackingMap.qml only draws what it says.
#pragma once

#include "core/map/campaign_map_view_model.h"

class LiveTrackingMapViewModel : public CampaignMapViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Inputs: the planned route in route order, a MapRoute or a list of
    // {latitude, longitude} (read back as a MapRoute); the recorded path
    // oldest first, a list of {latitude, longitude} (the last is the
    // current position); whether the tracker records.
    Q_PROPERTY(QVariant kmlPoints READ kmlPoints WRITE setKmlPoints NOTIFY inputsChanged)
    Q_PROPERTY(
        QVariantList technicianPoints READ technicianPoints WRITE setTechnicianPoints NOTIFY inputsChanged)
    Q_PROPERTY(bool isTracking READ isTracking WRITE setTracking NOTIFY inputsChanged)

    Q_PROPERTY(bool hasPoints READ hasPoints NOTIFY inputsChanged)
    Q_PROPERTY(bool hasRoute READ hasRoute NOTIFY inputsChanged)
    // The start of the planned route and the live position, or null.
    Q_PROPERTY(QVariant routeStart READ routeStart NOTIFY inputsChanged)
    Q_PROPERTY(QVariant livePosition READ livePosition NOTIFY inputsChanged)
    Q_PROPERTY(bool followTechnician READ followTechnician NOTIFY followChanged)
    Q_PROPERTY(bool showRecenter READ showRecenter NOTIFY followChanged)
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY textsChanged)
    Q_PROPERTY(QColor routeColor READ routeColor CONSTANT)
    Q_PROPERTY(QColor pathColor READ pathColor CONSTANT)

public:
    static constexpr double onePointZoom = 17;
    static constexpr double pointsZoom = 16;

    explicit LiveTrackingMapViewModel(QObject *parent = nullptr);

    QVariant kmlPoints() const { return QVariant::fromValue(m_route); }
    void setKmlPoints(const QVariant &points);
    void setKmlRoute(const MapRoute &route);
    QVariantList technicianPoints() const { return m_technicianList; }
    void setTechnicianPoints(const QVariantList &points);
    bool isTracking() const { return m_tracking; }
    void setTracking(bool tracking);
    // All three at once, as the tracker rebuilds the map.
    void setInputs(std::vector<GeoPoint> kml, std::vector<GeoPoint> technician, bool tracking);

    bool hasPoints() const { return !m_route.isEmpty() || !m_technician.empty(); }
    bool hasRoute() const { return !m_route.isEmpty(); }
    QVariant routeStart() const;
    QVariant livePosition() const;
    bool followTechnician() const { return _followTechnician; }
    bool showRecenter() const { return m_tracking && !_followTechnician; }
    QString waitingText() const;
    QColor routeColor() const { return campaign_map::plannedRouteColor; }
    QColor pathColor() const { return campaign_map::recordedPathColor; }

    // The re-centre button: follows again and moves to the last recorded point.
    Q_INVOKABLE void _recenterOnTechnician();

    // The camera of a map built with these inputs.
    static campaign_map::InitialCamera initialCameraFor(const std::vector<GeoPoint> &kml,
                                                        const std::vector<GeoPoint> &technician);

signals:
    void inputsChanged();
    void followChanged();

protected:
    campaign_map::InitialCamera initialCamera() const override
    {
        return initialCameraFor(m_route.points(), m_technician);
    }
    void mapReady(bool hadInitialFit) override;
    void cameraMoved(bool byGesture) override;

private:
    struct Inputs {
        MapRoute kml;
        std::vector<GeoPoint> technician;
        bool tracking = false;
    };
    // Inputs changed in one update are compared with those before it, once.
    void scheduleUpdate();
    void updateInputs(MapRoute kml, std::vector<GeoPoint> technician, bool tracking);
    void inputsUpdated(const Inputs &old);
    void _fitAllPoints();
    void setFollow(bool follow);
    std::vector<GeoPoint> allPoints() const;

    MapRoute m_route;
    std::vector<GeoPoint> m_technician;
    bool m_tracking = false;
    bool _followTechnician = true;
    std::optional<Inputs> m_beforeUpdate;
    // The recorded path as QML reads it, made once per change (a path has
    // thousands of points).
    QVariantList m_technicianList;
};
