// Dates of the technician and vehicle views (formatted with viewDates): the
// picked days as local midnights, and the ISO days the shared date picker
// speaks.
#pragma once

#include "core/i18n/view_dates.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

AppDates viewDates(const Localizer &localizer);

// The local midnight that begins a picked ISO day; none for a text that is
// no day.
std::optional<QDateTime> localMidnightOf(const QString &isoDate);
// The local day of a stored instant as an ISO day; empty for none.
QString isoDayOf(const std::optional<QDateTime> &dateTime);
