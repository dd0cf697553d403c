// The tiles a map view shows for its camera, as a list model for the tile
// layer's Repeater. Each row is one cell: its place inside the layer (in
// cell pixels, relative to an anchor cell) and its image source
// "image://vantoromaptiles/z/x/y" (x wrapped around the world). The layer
// item is placed at layerX/layerY and scaled by layerScale, so a pan only
// moves the layer; rows change only when cells enter or leave the view, and
// all at once when the tile zoom changes.
#pragma once

#include "core/map/map_camera.h"
#include "core/map/tile_layer.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPoint>
#include <QtQml/qqmlregistration.h>

class TileGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a MapController")
    Q_PROPERTY(double layerX READ layerX NOTIFY layerChanged)
    Q_PROPERTY(double layerY READ layerY NOTIFY layerChanged)
    Q_PROPERTY(double layerScale READ layerScale NOTIFY layerChanged)
    Q_PROPERTY(int tileZoom READ tileZoom NOTIFY layerChanged)
    Q_PROPERTY(int cellSize READ cellSize CONSTANT)

public:
    enum Role { LeftRole = Qt::UserRole + 1, TopRole, SourceRole, TileKeyRole };

    explicit TileGridModel(TileLayerOptions layer, QObject *parent = nullptr);

    // Recomputes the cells for the camera.
    void update(const MapCamera &camera);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    double layerX() const { return m_layerX; }
    double layerY() const { return m_layerY; }
    double layerScale() const { return m_layerScale; }
    // -1 while the layer draws nothing (camera above its largest zoom).
    int tileZoom() const { return m_tileZoom; }
    int cellSize() const { return m_layer.tileSize; }
    // "z/x/y" of every cell, x wrapped (tests).
    QStringList tileKeys() const;

signals:
    void layerChanged();

private:
    struct Cell {
        int column; // not wrapped
        int row;
    };
    QString tileKey(const Cell &cell) const;

    TileLayerOptions m_layer;
    QList<Cell> m_cells;
    int m_tileZoom = -1;
    QPoint m_anchor; // column and row of the layer's origin cell
    double m_layerX = 0;
    double m_layerY = 0;
    double m_layerScale = 1;
};
