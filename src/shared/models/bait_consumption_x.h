// The display label of a bait consumption: the percentage and "%", the same
// in every language ("0%", "25%", ... "100%").
#pragma once

#include "core/database/tables/enums.h"

#include <QString>

#include <array>
#include <cstddef>

namespace BaitConsumptionX {

inline QString label(BaitConsumption consumption)
{
    static constexpr std::array<int, 5> kPercent{0, 25, 50, 75, 100};
    return QString::number(kPercent[static_cast<std::size_t>(consumption)]) + QLatin1Char('%');
}

} // namespace BaitConsumptionX
