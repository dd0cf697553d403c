// Dates of the technician and vehicle views: the UI's language refined by the
// device's region, the picked days as local midnights, and the ISO days the
// shared date picker speaks.
#pragma once

#include "core/i18n/app_dates.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

AppDates masterDataDates(ProviderContainer &container, const Localizer &localizer);

// The local midnight that begins a picked ISO day; none for a text that is
// no day.
std::optional<QDateTime> localMidnightOf(const QString &isoDate);
// The local day of a stored instant as an ISO day; empty for none.
QString isoDayOf(const std::optional<QDateTime> &dateTime);
