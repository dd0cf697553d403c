// Tile arithmetic of the prefetch.
#include "core/map/tile_enumeration.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tile_enumeration {

namespace {

// floor(value) as an index in 0 ... n - 1, computed in double so that a
// huge or infinite value clamps instead of overflowing.
int clampedIndex(double value, int n)
{
    // std::clamp would pass a NaN through, and converting that to int is undefined.
    if (std::isnan(value)) {
        return 0;
    }
    return int(std::clamp(std::floor(value), 0.0, double(n - 1)));
}

} // namespace

// At zoom 14 there are 16384 columns: longitude 0 gives 8192, and 180 gives 16384, which is
// clamped to 16383.
int column(double longitude, int zoom)
{
    const int n = 1 << zoom;
    return clampedIndex((longitude + 180.0) / 360.0 * n, n);
}

int row(double latitude, int zoom)
{
    const int n = 1 << zoom;
    if (std::isnan(latitude)) {
        return 0;
    }
    const double clamped = std::clamp(latitude, -latitudeLimit, latitudeLimit);
    const double t = std::tan(clamped * std::numbers::pi / 180.0);
    // The logarithm is the inverse hyperbolic sine of t, the Mercator height. At the equator it is
    // 0, giving n / 2.
    return clampedIndex((1.0 - std::log(t + std::sqrt(t * t + 1.0)) / std::numbers::pi) / 2.0 * n, n);
}

ZoomRange rangeAt(const GeoBounds &bounds, int zoom)
{
    const int last = (1 << zoom) - 1;
    // Rows grow southwards, so maxLat yields minY and minLat yields maxY. A box inside one tile
    // away from the world's edges becomes 3 by 3 tiles.
    return ZoomRange{zoom, std::max(column(bounds.minLng, zoom) - tileMargin, 0),
                     std::min(column(bounds.maxLng, zoom) + tileMargin, last),
                     std::max(row(bounds.maxLat, zoom) - tileMargin, 0),
                     std::min(row(bounds.minLat, zoom) + tileMargin, last)};
}

} // namespace tile_enumeration

using namespace tile_enumeration;

TileSequence::iterator::iterator(const GeoBounds &bounds) : m_bounds(bounds), m_done(false)
{
    enterZoom(firstZoom);
}

void TileSequence::iterator::enterZoom(int zoom)
{
    for (; zoom <= lastZoom; ++zoom) {
        m_range = rangeAt(m_bounds, zoom);
        // A box whose sides are swapped covers nothing at this zoom.
        if (m_range.minX <= m_range.maxX && m_range.minY <= m_range.maxY) {
            m_current = TileKey{zoom, m_range.minX, m_range.minY};
            return;
        }
    }
    m_done = true;
}

TileSequence::iterator &TileSequence::iterator::operator++()
{
    if (m_done) {
        return *this;
    }
    // With columns 4 to 5 and rows 7 to 8 the order is (4,7), (4,8), (5,7), (5,8), then the next
    // zoom.
    if (m_current.y < m_range.maxY) {
        ++m_current.y;
    } else if (m_current.x < m_range.maxX) {
        ++m_current.x;
        m_current.y = m_range.minY;
    } else {
        enterZoom(m_current.zoom + 1);
    }
    return *this;
}

TileSequence enumerateTiles(const GeoBounds &bounds)
{
    return TileSequence(bounds);
}

qint64 estimateTileCount(const GeoBounds &bounds)
{
    qint64 total = 0;
    for (int zoom = firstZoom; zoom <= lastZoom; ++zoom) {
        const ZoomRange range = rangeAt(bounds, zoom);
        // The same range and test as in enterZoom, so the total agrees with the keys produced;
        // count() means nothing for swapped sides.
        if (range.minX <= range.maxX && range.minY <= range.maxY) {
            total += range.count();
        }
    }
    return total;
}
