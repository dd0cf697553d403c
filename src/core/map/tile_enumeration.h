// The tiles that cover a box at the prefetch zooms (14 to 19), with one tile
// of margin on every side and never outside the world: the keys themselves,
// produced lazily, and their number, computed without producing them.
// Slippy-map numbering over Web Mercator: x from 0 at longitude -180
// eastwards, y from 0 at the north edge, both below 2^zoom.
#pragma once

#include "core/map/geo_bounds.h"

#include <QtGlobal>

#include <cstddef>
#include <iterator>

struct TileKey {
    int zoom = 0;
    int x = 0;
    int y = 0;

    bool operator==(const TileKey &other) const = default;
};

namespace tile_enumeration {

constexpr int firstZoom = 14;
constexpr int lastZoom = 19;
// Beyond these latitudes the projection runs off to infinity.
constexpr double latitudeLimit = 85.0511;
constexpr int tileMargin = 1;

// The column of a longitude and the row of a latitude at a zoom, clamped to
// 0 ... 2^zoom - 1 (a value that is not a number gives 0).
int column(double longitude, int zoom);
int row(double latitude, int zoom);

// The inclusive ranges of columns and rows of a box at a zoom, margin included.
struct ZoomRange {
    int zoom = 0;
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;

    qint64 count() const { return qint64(maxX - minX + 1) * qint64(maxY - minY + 1); }
};
ZoomRange rangeAt(const GeoBounds &bounds, int zoom);

} // namespace tile_enumeration

// The keys of enumerateTiles, produced one at a time: zooms ascending, then x
// ascending, then y ascending. Holds only the box and a position.
class TileSequence {
public:
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TileKey;
        using difference_type = std::ptrdiff_t;
        using pointer = const TileKey *;
        using reference = const TileKey &;

        iterator() = default;
        reference operator*() const { return m_current; }
        pointer operator->() const { return &m_current; }
        iterator &operator++();
        iterator operator++(int)
        {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator &other) const
        {
            return m_done == other.m_done && (m_done || m_current == other.m_current);
        }

    private:
        friend class TileSequence;
        explicit iterator(const GeoBounds &bounds);
        void enterZoom(int zoom);

        GeoBounds m_bounds;
        tile_enumeration::ZoomRange m_range;
        TileKey m_current;
        bool m_done = true;
    };

    explicit TileSequence(const GeoBounds &bounds) : m_bounds(bounds) {}
    iterator begin() const { return iterator(m_bounds); }
    iterator end() const { return {}; }

private:
    GeoBounds m_bounds;
};

// The tiles covering the box at zooms 14 to 19, lazily.
TileSequence enumerateTiles(const GeoBounds &bounds);
// How many keys enumerateTiles gives for the box (64-bit: a world-sized box
// has hundreds of millions).
qint64 estimateTileCount(const GeoBounds &bounds);
