// The street tile layer and attribution settings.
#include "core/map/tile_layer.h"

#include "core/map/mapbox_config.h"

#include <algorithm>
#include <cmath>

QString TileLayerOptions::tileUrl(int z, int x, int y) const
{
    return MapboxConfig::fillTemplate(urlTemplate, z, x, y);
}

int TileLayerOptions::tileZoomFor(double cameraZoom) const
{
    // A small tolerance so that a camera meant to be at maxZoom (after
    // floating-point moves) still shows tiles.
    if (cameraZoom > maxZoom + 1e-6 || cameraZoom < minZoom - 1e-6) {
        return -1;
    }
    const int rounded = int(std::lround(cameraZoom));
    return std::clamp(rounded, minNativeZoom, maxNativeZoom);
}

TileLayerOptions buildMapboxStreetsTileLayer()
{
    TileLayerOptions layer;
    layer.urlTemplate = MapboxConfig::tileUrlTemplate();
    layer.userAgent = MapboxConfig::userAgent();
    return layer;
}

AttributionOptions buildMapboxAttribution()
{
    AttributionOptions attribution;
    attribution.sources = {AttributionSource{QStringLiteral("Mapbox")},
                           AttributionSource{QStringLiteral("OpenStreetMap contributors")}};
    return attribution;
}
