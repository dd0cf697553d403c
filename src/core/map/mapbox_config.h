// Where the map tiles come from: the tile service's base address, the access
// token that only tile and geocoding requests carry, and the application
// identifier the map views send. The values come from the build settings and
// may be replaced at run time (a new token, or a test's own server); every
// value set is also made known to the diagnostic log, which hides it.
//
// Not for the tile cache or the view: see tile_cache.h and map_controller.h.
#pragma once

#include <QString>

struct MapboxSettings {
    QString tileHost;      // base address, without a trailing slash
    QString geocodingHost; // base address, without a trailing slash
    QString accessToken;
    QString applicationId; // reverse-domain form

    // The values of this build (BuildSettings, overridable by the environment).
    static MapboxSettings fromBuild();
};

class MapboxConfig {
public:
    // The name of the program's map component, sent in the User-Agent.
    static QString mapComponentName() { return QStringLiteral("VantoroMap"); }

    // The settings in use: the build's, unless use() replaced them.
    static MapboxSettings settings();
    // Replaces the settings in use for the rest of the process.
    static void use(const MapboxSettings &settings);

    // "<tile host>/styles/v1/mapbox/streets-v12/tiles/256/{z}/{x}/{y}@2x?access_token=<token>".
    static QString tileUrlTemplate();
    static QString tileUrlTemplate(const MapboxSettings &settings);
    // The template with every {z}, then {x}, then {y} replaced by the numbers.
    static QString tileUrl(int z, int x, int y);
    static QString fillTemplate(const QString &urlTemplate, int z, int x, int y);
    // "<map component name> (<application identifier>)".
    static QString userAgent();
};
