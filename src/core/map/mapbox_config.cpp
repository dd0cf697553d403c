// Tile service settings in use and the tile URL template.
#include "core/map/mapbox_config.h"

#include "build_settings.h"
#include "core/diagnostics/debug_log.h"

#include <QMutex>

namespace {

// Holds one mutex-guarded copy of the tile service settings for the process and builds tile URLs
// and the User-Agent from it. The first access fills the copy from the build settings; use()
// replaces it later. Readers get a copy taken under the lock, so each URL is built from a single
// consistent set of values.
QString withoutTrailingSlash(QString address)
{
    while (address.endsWith(QLatin1Char('/'))) {
        address.chop(1);
    }
    return address;
}

struct CurrentSettings {
    QMutex mutex;
    MapboxSettings settings;
};

CurrentSettings &current()
{
    // Read by tile loads on worker threads as well as on the UI thread.
    static CurrentSettings *instance = [] {
        // Never deleted, so the reference current() returns stays valid until the process ends,
        // even for a worker still running at exit.
        auto *created = new CurrentSettings;
        created->settings = MapboxSettings::fromBuild();
        DebugLog::addSecretValue(created->settings.accessToken);
        return created;
    }();
    return *instance;
}

} // namespace

MapboxSettings MapboxSettings::fromBuild()
{
    return MapboxSettings{withoutTrailingSlash(BuildSettings::mapboxTileHost()),
                          withoutTrailingSlash(BuildSettings::mapboxGeocodingHost()),
                          BuildSettings::mapboxAccessToken(), BuildSettings::applicationId()};
}

MapboxSettings MapboxConfig::settings()
{
    CurrentSettings &state = current();
    const QMutexLocker lock(&state.mutex);
    return state.settings;
}

void MapboxConfig::use(const MapboxSettings &settings)
{
    // Registered before the token is stored: no reader can get a token from settings() that the
    // log does not yet hide.
    DebugLog::addSecretValue(settings.accessToken);
    CurrentSettings &state = current();
    const QMutexLocker lock(&state.mutex);
    state.settings = settings;
    // The URL builders append paths that begin with a slash, so "host/" kept as it is would give
    // "host//styles".
    state.settings.tileHost = withoutTrailingSlash(settings.tileHost);
    state.settings.geocodingHost = withoutTrailingSlash(settings.geocodingHost);
}

QString MapboxConfig::tileUrlTemplate()
{
    return tileUrlTemplate(settings());
}

QString MapboxConfig::tileUrlTemplate(const MapboxSettings &settings)
{
    return settings.tileHost +
           QStringLiteral("/styles/v1/mapbox/streets-v12/tiles/256/{z}/{x}/{y}@2x?access_token=") +
           settings.accessToken;
}

QString MapboxConfig::tileUrl(int z, int x, int y)
{
    return fillTemplate(tileUrlTemplate(), z, x, y);
}

QString MapboxConfig::fillTemplate(const QString &urlTemplate, int z, int x, int y)
{
    QString url = urlTemplate;
    // With z 14, x 8620 and y 5860, "{z}/{x}/{y}@2x" becomes "14/8620/5860@2x".
    url.replace(QStringLiteral("{z}"), QString::number(z));
    url.replace(QStringLiteral("{x}"), QString::number(x));
    url.replace(QStringLiteral("{y}"), QString::number(y));
    return url;
}

QString MapboxConfig::userAgent()
{
    return mapComponentName() + QStringLiteral(" (") + settings().applicationId + QLatin1Char(')');
}
