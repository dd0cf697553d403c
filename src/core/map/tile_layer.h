// The settings the program gives its map views: the street tile layer every
// view puts first and the attribution control every view puts last.
#pragma once

#include <QList>
#include <QString>
#include <Qt>

struct TileLayerOptions {
    QString urlTemplate; // placeholders {z}, {x}, {y}
    int tileSize = 256;  // logical pixels of a cell
    // Off: double-resolution tiles are drawn into tileSize cells, no other
    // scaling or tile-size switching.
    bool retinaMode = false;
    int minNativeZoom = 0;
    int maxNativeZoom = 19;
    double minZoom = 0;
    // Above maxNativeZoom the tiles of maxNativeZoom are enlarged; above
    // maxZoom the layer draws nothing.
    double maxZoom = 20;
    QString userAgent;

    QString tileUrl(int z, int x, int y) const;
    // The tile zoom the layer draws at a camera zoom; -1 when it draws nothing.
    int tileZoomFor(double cameraZoom) const;
};

struct AttributionSource {
    QString text;
    bool underlined = true;
    bool copyrightSign = true;
};

struct AttributionOptions {
    Qt::Alignment alignment = Qt::AlignBottom | Qt::AlignRight;
    QList<AttributionSource> sources;
    // Whether tapping a text opens anything: never, for these sources.
    bool tapsOpenLinks = false;
};

// The street tiles of the tile service ("@2x" tiles in 256-pixel cells,
// native zooms 0 to 19, shown up to 20), with the User-Agent of the map
// component and the application identifier. A new value on every call.
TileLayerOptions buildMapboxStreetsTileLayer();
// Bottom right: "Mapbox" and "OpenStreetMap contributors", each underlined
// after a ©; taps do nothing.
AttributionOptions buildMapboxAttribution();
