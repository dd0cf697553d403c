// Route, path, legend and the selected point of the track map.
#include "core/map/schematic_track_map_view_model.h"

#include "core/i18n/view_dates.h"
#include "l10n/generated/app_localizations.h"

#include <QLineF>
#include <QLocale>

#include <cmath>

using namespace campaign_map;

// Prepares what the track map shows: camera position, route and path data, legend chips and the
// card of a tapped point. Route and path come in through setters that drop unchanged values and
// emit inputsChanged; the getters compute their answers from the stored data on each call. A tap
// is matched in screen pixels against the recorded path, and the hit is kept as a copy in
// _selectedPoint, which setSelected alone writes. Fitting happens through initialCameraFor at the
// start and through _fitAllPoints later.
std::optional<TimedGeoPoint>
nearestGeoPointWithinPixels(const std::vector<TimedGeoPoint> &points,
                            const std::function<QPointF(const GeoPoint &)> &toScreen,
                            const QPointF &tapOffset)
{
    const TimedGeoPoint *nearest = nullptr;
    double smallest = 0;
    for (const TimedGeoPoint &point : points) {
        const double distance = QLineF(toScreen(point.point), tapOffset).length();
        if (!nearest || distance < smallest) {
            nearest = &point;
            smallest = distance;
        }
    }
    // The negated comparison also refuses a distance that is not a number, which a plain "greater
    // than" would let through.
    if (!nearest || !(smallest <= SchematicTrackMapViewModel::tapRadius)) {
        return std::nullopt;
    }
    return *nearest;
}

SchematicTrackMapViewModel::SchematicTrackMapViewModel(QObject *parent) : CampaignMapViewModel(parent)
{
    // A property has a single NOTIFY signal, so values built from two sources need a combined one.
    // The legend depends on texts and inputs, the card on texts and selection; without these links
    // a language change would leave old wording on screen.
    connect(this, &SchematicTrackMapViewModel::textsChanged, this,
            &SchematicTrackMapViewModel::textsOrInputsChanged);
    connect(this, &SchematicTrackMapViewModel::inputsChanged, this,
            &SchematicTrackMapViewModel::textsOrInputsChanged);
    connect(this, &SchematicTrackMapViewModel::textsChanged, this,
            &SchematicTrackMapViewModel::selectionOrTextsChanged);
    connect(this, &SchematicTrackMapViewModel::selectionChanged, this,
            &SchematicTrackMapViewModel::selectionOrTextsChanged);
}

// The centre is the first route point, else the first path point, else defaultCenter. One route
// point and no path gives that point at zoom 16 and no fit.
InitialCamera SchematicTrackMapViewModel::initialCameraFor(const std::vector<GeoPoint> &kml,
                                                           const std::vector<TimedGeoPoint> &path)
{
    InitialCamera camera;
    const bool hasTrack = !kml.empty() || !path.empty();
    camera.center = !kml.empty() ? kml.front() : !path.empty() ? path.front().point : defaultCenter;
    camera.zoom = hasTrack ? trackZoom : emptyZoom;
    std::vector<GeoPoint> all = kml;
    for (const TimedGeoPoint &point : path) {
        all.push_back(point.point);
    }
    // Fewer than two points span no box, so centre and zoom alone decide the view.
    if (all.size() >= 2) {
        camera.fit = CameraFit{std::move(all), std::nullopt};
    }
    return camera;
}

std::vector<GeoPoint> SchematicTrackMapViewModel::allPoints() const
{
    // The route by the corners of its box: the same fit.
    std::vector<GeoPoint> all = m_route.fitPoints();
    for (const TimedGeoPoint &point : m_path) {
        all.push_back(point.point);
    }
    return all;
}

void SchematicTrackMapViewModel::setKmlPoints(const QVariant &points)
{
    setKmlRoute(routeFrom(points));
}

void SchematicTrackMapViewModel::setKmlPoints(std::vector<GeoPoint> points)
{
    setKmlRoute(MapRoute(std::move(points)));
}

void SchematicTrackMapViewModel::setKmlRoute(const MapRoute &route)
{
    // An equal route emits nothing and cannot cause another fit.
    if (route == m_route) {
        return;
    }
    // Must be worked out before the assignment, since it compares the old route with the new one.
    // Replacing one route by another gives false and leaves the camera alone; clearing the route
    // and then setting one gives true.
    const bool routeArrives = m_route.isEmpty() && !route.isEmpty();
    m_route = route;
    emit inputsChanged();
    // Before the initial fit no extra one is needed, because initialCamera reads the route itself.
    if (_initialFitDone && routeArrives) {
        afterFrame([this] { _fitAllPoints(); });
    }
}

QVariantList SchematicTrackMapViewModel::technicianPath() const
{
    QVariantList list;
    for (const TimedGeoPoint &point : m_path) {
        QVariantMap entry = toVariant(point.point);
        entry.insert(QStringLiteral("timestamp"), point.timestamp);
        // The key is left out when there is no speed, so reading the list back through
        // setTechnicianPath gives an empty speed again, not 0.
        if (point.speed) {
            entry.insert(QStringLiteral("speed"), *point.speed);
        }
        list.append(entry);
    }
    return list;
}

void SchematicTrackMapViewModel::setTechnicianPath(const QVariantList &path)
{
    std::vector<TimedGeoPoint> parsed;
    for (const QVariant &entry : path) {
        // Entries are parsed one by one so that each position stays with its own timestamp and
        // speed; one without a usable position is dropped whole.
        const std::vector<GeoPoint> point = pointsFrom({entry});
        if (point.empty()) {
            continue;
        }
        const QVariantMap map = entry.toMap();
        TimedGeoPoint timed{point.front(), map.value(QStringLiteral("timestamp")).toDateTime(), std::nullopt};
        bool isNumber = false;
        const double speed = map.value(QStringLiteral("speed")).toDouble(&isNumber);
        // A missing, null, non-numeric or infinite speed leaves the field empty, but the point
        // itself is kept.
        if (isNumber && std::isfinite(speed) && !map.value(QStringLiteral("speed")).isNull()) {
            timed.speed = speed;
        }
        parsed.push_back(std::move(timed));
    }
    setTechnicianPath(std::move(parsed));
}

void SchematicTrackMapViewModel::setTechnicianPath(std::vector<TimedGeoPoint> path)
{
    if (path == m_path) {
        return;
    }
    // The selection stays, also when the path changes.
    m_path = std::move(path);
    emit inputsChanged();
}

QVariantList SchematicTrackMapViewModel::pathPositions() const
{
    QVariantList list;
    list.reserve(qsizetype(m_path.size()));
    for (const TimedGeoPoint &point : m_path) {
        list.append(toVariant(point.point));
    }
    return list;
}

QVariant SchematicTrackMapViewModel::routeStart() const
{
    return m_route.isEmpty() ? QVariant() : QVariant(toVariant(m_route.points().front()));
}

QVariant SchematicTrackMapViewModel::pathEnd() const
{
    return m_path.empty() ? QVariant() : QVariant(toVariant(m_path.back().point));
}

QVariantList SchematicTrackMapViewModel::legend() const
{
    const AppLocalizations *t = texts();
    QVariantList chips;
    // Chips need translated labels, so without texts the legend is empty even when a track exists.
    if (!t || !hasTrack()) {
        return chips;
    }
    if (!m_route.isEmpty()) {
        chips.append(QVariantMap{{QStringLiteral("color"), plannedRouteColor},
                                 {QStringLiteral("label"), t->campaignKmlTrack()}});
    }
    if (!m_path.empty()) {
        chips.append(QVariantMap{{QStringLiteral("color"), recordedPathColor},
                                 {QStringLiteral("label"), t->campaignTechnicianPath()}});
    }
    return chips;
}

QString SchematicTrackMapViewModel::noTrackText() const
{
    const AppLocalizations *t = texts();
    return t ? t->mapNoTrack() : QString();
}

QVariant SchematicTrackMapViewModel::selectedPosition() const
{
    // An invalid QVariant stands for "nothing selected" and reaches QML as undefined.
    return _selectedPoint ? QVariant(toVariant(_selectedPoint->point)) : QVariant();
}

QString SchematicTrackMapViewModel::cardDateTime() const
{
    if (!_selectedPoint || !localizer()) {
        return {};
    }
    const AppDates dates = viewDates(*localizer());
    return dates.dateTimeWithSeconds(_selectedPoint->timestamp.toLocalTime());
}

QString SchematicTrackMapViewModel::_formattedSpeed(const AppLocalizations &texts,
                                                    std::optional<double> speed)
{
    if (!speed) {
        return texts.commonNotAvailable();
    }
    // A point as decimal separator in every language.
    return QString::number(*speed * 3.6, 'f', 1) + QStringLiteral(" km/h");
}

QString SchematicTrackMapViewModel::cardSpeed() const
{
    const AppLocalizations *t = texts();
    if (!_selectedPoint || !t) {
        return {};
    }
    return t->mapSpeed(_formattedSpeed(*t, _selectedPoint->speed));
}

void SchematicTrackMapViewModel::closeCard()
{
    setSelected(std::nullopt);
}

void SchematicTrackMapViewModel::_handleTap(double x, double y)
{
    if (m_path.empty() || !controller()) {
        return;
    }
    // The camera is read once, so every point of the search is projected with the same view. The
    // tap must be in the same view pixels that toView returns.
    const MapCamera camera = controller()->camera();
    setSelected(nearestGeoPointWithinPixels(
        m_path, [&camera](const GeoPoint &point) { return camera.toView(point); }, QPointF(x, y)));
}

void SchematicTrackMapViewModel::setSelected(std::optional<TimedGeoPoint> point)
{
    // Selecting the same point again, or clearing an empty selection, emits nothing.
    if (point != _selectedPoint) {
        _selectedPoint = std::move(point);
        emit selectionChanged();
    }
}

void SchematicTrackMapViewModel::mapReady(bool hadInitialFit)
{
    // Without an initial fit the camera is placed here; a lone path point then ends at
    // onePointZoom (17) instead of trackZoom (16).
    if (!hadInitialFit) {
        _fitAllPoints();
    }
}

void SchematicTrackMapViewModel::_fitAllPoints()
{
    const std::vector<GeoPoint> all = allPoints();
    // setKmlRoute runs this after a frame, by which time the data may have been cleared, so both
    // conditions are checked again here.
    if (all.empty() || !controller()) {
        return;
    }
    if (all.size() == 1) {
        controller()->moveTo(all.front(), onePointZoom);
        return;
    }
    fitCamera(CameraFit{all, std::nullopt});
}
