// Visible cells of the tile layer.
#include "core/map/tile_grid_model.h"

#include "core/map/map_tile_image_provider.h"

#include <QSet>

#include <cmath>

// Keeps the list of tile cells that cover a camera's viewport and places the whole layer on screen
// with one offset and one scale. Each update() picks the tile zoom, works out the visible columns
// and rows, removes and appends the rows that differ, then recomputes the offset from a fixed
// anchor cell. data() gives positions relative to that anchor, and tileKey() wraps the columns,
// which are stored unwrapped.
TileGridModel::TileGridModel(TileLayerOptions layer, QObject *parent)
    : QAbstractListModel(parent), m_layer(std::move(layer))
{
}

void TileGridModel::update(const MapCamera &camera)
{
    const int tileZoom = camera.viewport.isEmpty() ? -1 : m_layer.tileZoomFor(camera.zoom);
    if (tileZoom != m_tileZoom) {
        // Clearing the cells also makes the code below choose a new anchor, since a column or row
        // of one zoom means nothing at another.
        beginResetModel();
        m_cells.clear();
        m_tileZoom = tileZoom;
        endResetModel();
    }
    if (tileZoom < 0) {
        emit layerChanged();
        return;
    }

    // Screen pixels per tile pixel: camera zoom 20 on tile zoom 19 gives 2, so a viewport 800 wide
    // spans only 400 world pixels.
    const double scale = std::exp2(camera.zoom - tileZoom);
    const double cell = m_layer.tileSize;
    // The view's corners in world pixels of the tile zoom (cells of tileSize).
    const QPointF centre = MapCamera::project(camera.center, tileZoom);
    const QPointF half(camera.viewport.width() / 2 / scale, camera.viewport.height() / 2 / scale);
    const QPointF topLeft = centre - half;
    const QPointF bottomRight = centre + half;
    const int rows = 1 << tileZoom;
    // Floor and not a plain cast, which rounds towards zero: x = -10 belongs to column -1, not 0.
    // Columns may run past the world's edges, rows are clamped to them.
    const int firstColumn = int(std::floor(topLeft.x() / cell));
    const int lastColumn = int(std::floor(bottomRight.x() / cell));
    const int firstRow = std::max(0, int(std::floor(topLeft.y() / cell)));
    const int lastRow = std::min(rows - 1, int(std::floor(bottomRight.y() / cell)));

    // While rows exist the anchor must not move: data() depends on it and no dataChanged is
    // emitted.
    if (m_cells.isEmpty()) {
        m_anchor = QPoint(firstColumn, std::max(0, firstRow));
    }

    // Cells that left the view go, new ones are appended: rows that stay keep
    // their delegates (and their loaded images).
    QSet<quint64> wanted;
    const auto keyOf = [](int column, int row) { return (quint64(quint32(column)) << 32) | quint32(row); };
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            wanted.insert(keyOf(column, row));
        }
    }
    // Going backwards keeps the indices still to visit valid. remove() also strikes the cells
    // already present, so wanted ends up holding just the missing ones.
    for (int i = int(m_cells.size()) - 1; i >= 0; --i) {
        if (!wanted.remove(keyOf(m_cells[i].column, m_cells[i].row))) {
            beginRemoveRows({}, i, i);
            m_cells.removeAt(i);
            endRemoveRows();
        }
    }
    QList<Cell> added;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            if (wanted.contains(keyOf(column, row))) {
                added.append(Cell{column, row});
            }
        }
    }
    if (!added.isEmpty()) {
        beginInsertRows({}, int(m_cells.size()), int(m_cells.size() + added.size() - 1));
        m_cells.append(added);
        endInsertRows();
    }

    m_layerScale = scale;
    // Anchor column 5 with 256-pixel cells and a left edge at 1300 gives 1280 - 1300 = -20, or -40
    // on screen at scale 2.
    m_layerX = (m_anchor.x() * cell - topLeft.x()) * scale;
    m_layerY = (m_anchor.y() * cell - topLeft.y()) * scale;
    emit layerChanged();
}

int TileGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cells.size());
}

QString TileGridModel::tileKey(const Cell &cell) const
{
    const int count = 1 << m_tileZoom;
    // The % operator keeps the sign, hence the second step: at zoom 2, column -1 gives (-1 + 4) %
    // 4 = 3.
    const int wrapped = ((cell.column % count) + count) % count;
    return QStringLiteral("%1/%2/%3").arg(m_tileZoom).arg(wrapped).arg(cell.row);
}

QVariant TileGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cells.size()) {
        return {};
    }
    const Cell &cell = m_cells[index.row()];
    switch (role) {
    case LeftRole:
        return (cell.column - m_anchor.x()) * m_layer.tileSize;
    case TopRole:
        return (cell.row - m_anchor.y()) * m_layer.tileSize;
    case SourceRole:
        return QStringLiteral("image://%1/%2").arg(MapTileImageProvider::providerName(), tileKey(cell));
    case TileKeyRole:
        return tileKey(cell);
    default:
        return {};
    }
}

QHash<int, QByteArray> TileGridModel::roleNames() const
{
    return {
        {LeftRole, "cellLeft"}, {TopRole, "cellTop"}, {SourceRole, "tileSource"}, {TileKeyRole, "tileKey"}};
}

QStringList TileGridModel::tileKeys() const
{
    QStringList keys;
    for (const Cell &cell : m_cells) {
        keys.append(tileKey(cell));
    }
    return keys;
}
