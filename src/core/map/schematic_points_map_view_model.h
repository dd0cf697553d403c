// The schematic map of a larvicide campaign's points: one numbered disc per
// point (its 1-based place in the list), green where the drain was treated
// and red where it was not; a grey text when there is none. The camera fits
// the points when the map first has a size and again whenever the number of
// points changes; the user's own panning is otherwise left alone.
#pragma once

#include "core/map/campaign_map_view_model.h"

// One larvicide point as the map shows it.
struct MapPointMarker {
    GeoPoint point;
    bool treated = false;

    bool operator==(const MapPointMarker &other) const = default;
};

class SchematicPointsMapViewModel : public CampaignMapViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Input: a list of {latitude, longitude, treated}, oldest first.
    Q_PROPERTY(QVariantList markers READ markers WRITE setMarkers NOTIFY markersChanged)
    // What the map draws: {latitude, longitude, number, color} per marker.
    Q_PROPERTY(QVariantList numberedMarkers READ numberedMarkers NOTIFY markersChanged)
    Q_PROPERTY(bool hasMarkers READ hasMarkers NOTIFY markersChanged)
    Q_PROPERTY(QString noPointsText READ noPointsText NOTIFY textsChanged)

public:
    static constexpr double markerZoom = 18;
    static constexpr double maxZoom = 20;

    explicit SchematicPointsMapViewModel(QObject *parent = nullptr);

    QVariantList markers() const;
    void setMarkers(const QVariantList &markers);
    void setMarkers(std::vector<MapPointMarker> markers);
    QVariantList numberedMarkers() const;
    bool hasMarkers() const { return !m_markers.empty(); }
    QString noPointsText() const;

    static campaign_map::InitialCamera initialCameraFor(const std::vector<MapPointMarker> &markers);

signals:
    void markersChanged();

protected:
    campaign_map::InitialCamera initialCamera() const override { return initialCameraFor(m_markers); }
    void mapReady(bool hadInitialFit) override;
    std::optional<double> cameraMaxZoom() const override { return maxZoom; }

private:
    void _fitAllPoints();
    void _nudgeCurrentCamera();
    std::vector<GeoPoint> points() const;

    std::vector<MapPointMarker> m_markers;
};
