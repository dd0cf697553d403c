// What the campaign screens of the office and the client portal word and
// draw alike: the distance and the average speed with a point as decimal
// separator in every language, the client and technician line, and the map
// inputs of a campaign (the recorded path, the numbered points; the planned
// route comes from KmlRouteFollower).
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "l10n/generated/app_localizations.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace campaign_view {

// A failed stream as the screens show it: commonErrorWithDetail of the
// error's text in the language current when it fails.
ProviderProperty::ErrorText streamErrorText(Localizer &localizer);

// Colours that carry meaning on the campaign screens; a campaign's approval
// status has the colour of every approval status
// (month_grid::approvalStatusColor).
inline const QColor pendingColor{0xFF, 0x6B, 0x35};   // 0xFFFF6B35
inline const QColor untreatedColor{0xE5, 0x39, 0x35}; // 0xFFE53935

// The metres in kilometres with exactly two decimals ("1.23").
QString kilometres(double meters);
// The average speed in km/h with one decimal and " km/h" ("7.4 km/h"), or
// commonNotAvailable when there is none (no start, no completion, no time
// between them).
QString averageSpeed(const AppLocalizations &texts, const std::optional<QDateTime> &startedAt,
                     const std::optional<QDateTime> &completedAt, double lengthMeters);
// "<client or commonNoClient> · <technician or commonUnassigned>".
QString clientAndTechnician(const AppLocalizations &texts, const std::optional<QString> &clientName,
                            const std::optional<QString> &technician);

// The recorded path as {latitude, longitude, timestamp, speed?}. A stored
// path that does not decode gives no path: the failure is logged and the
// page still shows its map.
QVariantList technicianPath(qint64 campaignId, const std::optional<QString> &pathJson);
// The points map's markers, {latitude, longitude, treated}, in list order.
QVariantList pointMarkers(const QList<LarvicidePoint> &points);
int treatedCount(const QList<LarvicidePoint> &points);

} // namespace campaign_view
