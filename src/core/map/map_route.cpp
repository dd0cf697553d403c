// The shared positions of a planned route and their projection for a view.
#include "core/map/map_route.h"

#include <cmath>

namespace {

const std::vector<GeoPoint> kNoPoints;
const std::vector<QPointF> kNoPixels;

// The edges of the view a pixel lies beyond: left, right, above, below.
int outsideCode(const QPointF &pixel, const QRectF &area)
{
    int code = 0;
    if (pixel.x() < area.left()) {
        code |= 1;
    } else if (pixel.x() > area.right()) {
        code |= 2;
    }
    if (pixel.y() < area.top()) {
        code |= 4;
    } else if (pixel.y() > area.bottom()) {
        code |= 8;
    }
    return code;
}

} // namespace

MapRoute::MapRoute(std::vector<GeoPoint> points)
{
    if (points.empty()) {
        return;
    }
    auto data = std::make_shared<Data>();
    data->world.reserve(points.size());
    for (const GeoPoint &point : points) {
        data->world.push_back(MapCamera::project(point, 0));
    }
    if (const std::optional<GeoBounds> box = points.size() >= 2 ? GeoBounds::around(points) : std::nullopt) {
        data->fit = {{box->minLat, box->minLng}, {box->maxLat, box->maxLng}};
    } else {
        data->fit = points;
    }
    data->points = std::move(points);
    m_data = std::move(data);
}

const std::vector<GeoPoint> &MapRoute::points() const
{
    return m_data ? m_data->points : kNoPoints;
}

const std::vector<QPointF> &MapRoute::worldPixels() const
{
    return m_data ? m_data->world : kNoPixels;
}

const std::vector<GeoPoint> &MapRoute::fitPoints() const
{
    return m_data ? m_data->fit : kNoPoints;
}

bool MapRoute::operator==(const MapRoute &other) const
{
    return m_data == other.m_data || points() == other.points();
}

QPolygonF projectRoute(const MapRoute &route, const MapCamera &camera, double tolerance, double margin)
{
    const std::vector<QPointF> &world = route.worldPixels();
    QPolygonF pixels;
    if (world.empty()) {
        return pixels;
    }
    const double scale = std::exp2(camera.zoom);
    const QPointF offset = QPointF(camera.viewport.width() / 2, camera.viewport.height() / 2) -
                           MapCamera::project(camera.center, camera.zoom);
    const QRectF area = QRectF(QPointF(0, 0), camera.viewport).adjusted(-margin, -margin, margin, margin);
    const double tolerance2 = tolerance * tolerance;

    // Codes of the last two pixels kept.
    int lastCode = 0;
    int beforeLastCode = 0;
    const std::size_t last = world.size() - 1;
    for (std::size_t i = 0; i <= last; ++i) {
        const QPointF pixel = world[i] * scale + offset;
        const int code = outsideCode(pixel, area);
        const qsizetype kept = pixels.size();
        if (kept >= 2 && (code & lastCode & beforeLastCode) != 0) {
            // The last kept pixel, the one before it and this one lie beyond
            // the same edge: so do the segments between them, and one segment
            // from the one before to this one draws the same (nothing).
            pixels.last() = pixel;
            lastCode = code;
            continue;
        }
        if (kept >= 1 && i != last) {
            const QPointF step = pixel - pixels.last();
            if (step.x() * step.x() + step.y() * step.y() < tolerance2) {
                continue;
            }
        }
        pixels.append(pixel);
        beforeLastCode = lastCode;
        lastCode = code;
    }
    return pixels;
}
