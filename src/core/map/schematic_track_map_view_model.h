// The schematic map of an adulticide campaign: the planned route (KML) and
// the recorded path, a legend of what is shown, and, for a tap near a
// recorded point, a card with its time and speed. The camera fits the route
// and path when the map first has a size and again only when a planned
// route arrives where there was none.
#pragma once

#include "core/map/campaign_map_view_model.h"

#include <QPointF>

// The point of the list whose screen position is nearest the tap, when that
// is at most 28 pixels away; on equal distances the earlier point. None for
// an empty list.
std::optional<TimedGeoPoint>
nearestGeoPointWithinPixels(const std::vector<TimedGeoPoint> &points,
                            const std::function<QPointF(const GeoPoint &)> &toScreen,
                            const QPointF &tapOffset);

class SchematicTrackMapViewModel : public CampaignMapViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Inputs: the planned route, a MapRoute or a list of {latitude,
    // longitude} (read back as a MapRoute); the recorded path, a list of
    // {latitude, longitude, timestamp, speed?} (timestamp a date-time, speed
    // in metres per second).
    Q_PROPERTY(QVariant kmlPoints READ kmlPoints WRITE setKmlPoints NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList technicianPath READ technicianPath WRITE setTechnicianPath NOTIFY inputsChanged)

    Q_PROPERTY(QVariantList pathPositions READ pathPositions NOTIFY inputsChanged)
    Q_PROPERTY(bool hasTrack READ hasTrack NOTIFY inputsChanged)
    Q_PROPERTY(bool hasRoute READ hasRoute NOTIFY inputsChanged)
    Q_PROPERTY(QVariant routeStart READ routeStart NOTIFY inputsChanged)
    Q_PROPERTY(QVariant pathEnd READ pathEnd NOTIFY inputsChanged)
    // The legend: {color, label} for the route and for the path, each when shown.
    Q_PROPERTY(QVariantList legend READ legend NOTIFY textsOrInputsChanged)
    Q_PROPERTY(QString noTrackText READ noTrackText NOTIFY textsChanged)
    // The selected point and its card.
    Q_PROPERTY(QVariant selectedPosition READ selectedPosition NOTIFY selectionChanged)
    Q_PROPERTY(QString cardDateTime READ cardDateTime NOTIFY selectionOrTextsChanged)
    Q_PROPERTY(QString cardSpeed READ cardSpeed NOTIFY selectionOrTextsChanged)
    Q_PROPERTY(QColor routeColor READ routeColor CONSTANT)
    Q_PROPERTY(QColor pathColor READ pathColor CONSTANT)
    Q_PROPERTY(QColor selectedColor READ selectedColor CONSTANT)

public:
    static constexpr double onePointZoom = 17;
    static constexpr double trackZoom = 16;
    static constexpr double tapRadius = 28;

    explicit SchematicTrackMapViewModel(QObject *parent = nullptr);

    QVariant kmlPoints() const { return QVariant::fromValue(m_route); }
    void setKmlPoints(const QVariant &points);
    void setKmlPoints(std::vector<GeoPoint> points);
    void setKmlRoute(const MapRoute &route);
    QVariantList technicianPath() const;
    void setTechnicianPath(const QVariantList &path);
    void setTechnicianPath(std::vector<TimedGeoPoint> path);

    QVariantList pathPositions() const;
    bool hasTrack() const { return !m_route.isEmpty() || !m_path.empty(); }
    bool hasRoute() const { return !m_route.isEmpty(); }
    QVariant routeStart() const;
    QVariant pathEnd() const;
    QVariantList legend() const;
    QString noTrackText() const;
    QVariant selectedPosition() const;
    const std::optional<TimedGeoPoint> &selectedPoint() const { return _selectedPoint; }
    QString cardDateTime() const;
    QString cardSpeed() const;
    QColor routeColor() const { return campaign_map::plannedRouteColor; }
    QColor pathColor() const { return campaign_map::recordedPathColor; }
    QColor selectedColor() const { return campaign_map::selectedPointColor; }

    // The card's close button.
    Q_INVOKABLE void closeCard();
    // A tap at a pixel of the view: selects the recorded point within 28
    // pixels of it, or none (closing an open card).
    Q_INVOKABLE void _handleTap(double x, double y);

    static campaign_map::InitialCamera initialCameraFor(const std::vector<GeoPoint> &kml,
                                                        const std::vector<TimedGeoPoint> &path);
    // "<speed × 3.6 with one decimal> km/h", or commonNotAvailable.
    static QString _formattedSpeed(const AppLocalizations &texts, std::optional<double> speed);

signals:
    void inputsChanged();
    void selectionChanged();
    void textsOrInputsChanged();
    void selectionOrTextsChanged();

protected:
    campaign_map::InitialCamera initialCamera() const override
    {
        return initialCameraFor(m_route.points(), m_path);
    }
    void mapReady(bool hadInitialFit) override;
    void tapped(double x, double y) override { _handleTap(x, y); }

private:
    void _fitAllPoints();
    std::vector<GeoPoint> allPoints() const;
    void setSelected(std::optional<TimedGeoPoint> point);

    MapRoute m_route;
    std::vector<TimedGeoPoint> m_path;
    std::optional<TimedGeoPoint> _selectedPoint;
};
