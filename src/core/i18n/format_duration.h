// A duration in minutes as a short text of the catalogue: "45 min", "2h",
// "2h 15min" and their translations.
#pragma once

#include <QString>

class AppLocalizations;

QString formatDuration(const AppLocalizations &texts, qint64 minutes);
