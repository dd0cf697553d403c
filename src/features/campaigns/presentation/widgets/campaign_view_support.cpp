/*
 * Turns campaign data into display strings and into QVariant lists for the QML map. The text
 * helpers format numbers without the locale and put catalogue wording in place of absent values.
 * The map helpers build each entry from the same latitude and longitude keys, then add what their
 * own list needs. The functions keep no state between calls, so a view model can call them again
 * whenever its rows change.
 */
#include "features/campaigns/presentation/widgets/campaign_view_support.h"

#include "core/diagnostics/debug_log.h"
#include "core/i18n/describe_error.h"
#include "core/utils/geo_distance.h"
#include "core/utils/geo_path_codec.h"

#include <QPointer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

// The maps every campaign view shows: registered wherever the views are
// linked (every view model uses this file).
Q_IMPORT_QML_PLUGIN(Vantoro_MapPlugin)

namespace campaign_view {

namespace {

QVariantMap position(const GeoPoint &point)
{
    return {{QStringLiteral("latitude"), point.latitude}, {QStringLiteral("longitude"), point.longitude}};
}

} // namespace

ProviderProperty::ErrorText streamErrorText(Localizer &localizer)
{
    return localizedErrorText(localizer);
}

QString kilometres(double meters)
{
    // QString::number writes with a point whatever the locale.
    return QString::number(meters / 1000.0, 'f', 2);
}

QString averageSpeed(const AppLocalizations &texts, const std::optional<QDateTime> &startedAt,
                     const std::optional<QDateTime> &completedAt, double lengthMeters)
{
    const std::optional<double> speed = averageSpeedMetersPerSecond(startedAt, completedAt, lengthMeters);
    if (!speed) {
        return texts.commonNotAvailable();
    }
    // The factor 3.6 turns metres per second into km/h: a speed of 2.0 gives "7.2 km/h".
    return QString::number(*speed * 3.6, 'f', 1) + QStringLiteral(" km/h");
}

QString clientAndTechnician(const AppLocalizations &texts, const std::optional<QString> &clientName,
                            const std::optional<QString> &technician)
{
    // Only an absent value takes the fallback text; a stored but empty name is shown as it is.
    return clientName.value_or(texts.commonNoClient()) + QStringLiteral(" · ") +
           technician.value_or(texts.commonUnassigned());
}

QVariantList technicianPath(qint64 campaignId, const std::optional<QString> &pathJson)
{
    QList<TimedGeoPoint> path;
    try {
        // An absent path goes through the decoder as empty text, so both cases share one route.
        // Only a format error is caught here; another exception would reach the caller.
        path = decodeGeoPath(pathJson.value_or(QString()));
    } catch (const GeoPathFormatError &error) {
        DebugLog::instance().add(QStringLiteral("app"),
                                 QStringLiteral("[Campagne] percorso registrato della campagna %1 non leggibile: %2")
                                     .arg(campaignId)
                                     .arg(QString::fromUtf8(error.what())));
        return {};
    }
    QVariantList list;
    for (const TimedGeoPoint &point : path) {
        QVariantMap entry = position(point.point);
        entry.insert(QStringLiteral("timestamp"), point.timestamp);
        // The key is left out when no speed was recorded, so the reader can tell a missing speed
        // from a recorded zero.
        if (point.speed) {
            entry.insert(QStringLiteral("speed"), *point.speed);
        }
        list.append(entry);
    }
    return list;
}

QVariantList pointMarkers(const QList<LarvicidePoint> &points)
{
    QVariantList list;
    for (const LarvicidePoint &point : points) {
        QVariantMap entry = position({point.latitude, point.longitude});
        entry.insert(QStringLiteral("treated"), point.treated);
        list.append(entry);
    }
    return list;
}

int treatedCount(const QList<LarvicidePoint> &points)
{
    return static_cast<int>(
        std::count_if(points.begin(), points.end(), [](const LarvicidePoint &point) { return point.treated; }));
}

} // namespace campaign_view
