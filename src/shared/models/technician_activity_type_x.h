// What a standard activity adds to its enumeration value: its number on the
// tiles, the report and the report preview, and the fixed Italian texts of
// the warehouse movements it causes.
//
// The Italian name exists only to build movement reasons. Reasons are stored
// data and the key by which a discharge is undone, and the label functions
// parse them back: never localise or reword these texts. Header only, so the
// label functions of core/i18n read the same texts without linking the
// field-work library.
#pragma once

#include "core/database/sql/enum_traits.h"
#include "core/database/tables/enums.h"

#include <QString>

#include <array>
#include <cstddef>

namespace TechnicianActivityTypeX {

namespace detail {
// Indexed by TechnicianActivityType, in its declared order.
inline constexpr std::array<const char *, 10> kItalianNames{
    "Derattizzazione",
    "Disinfestazione Adulticida",
    "Disinfestazione Striscianti",
    "Antilarvale",
    "Disinfezione/Sanificazione",
    "Monitoraggio",
    "Monitoraggio Insetti Striscianti",
    "Monitoraggio Insetti Volanti",
    "Allontanamento Volatili",
    "Altro",
};
static_assert(kItalianNames.size() == EnumTraits<TechnicianActivityType>::names.size());
} // namespace detail

// The position in the declared order plus one: 1 (derattizzazione) to 10
// (altro). Activity rows are sorted by it wherever they are listed.
inline int number(TechnicianActivityType type)
{
    return static_cast<int>(type) + 1;
}

// "Derattizzazione", "Disinfestazione Adulticida", ...
inline QString italianName(TechnicianActivityType type)
{
    return QString::fromUtf8(detail::kItalianNames[static_cast<std::size_t>(type)]);
}

// Reason of the discharge of an activity: "Attività: <Italian name>".
inline QString activityReason(TechnicianActivityType type)
{
    return QStringLiteral("Attività: ") + italianName(type);
}

// What the reason of a station's discharge starts with: "<Italian name>: ";
// the station's label follows.
inline QString stationReasonPrefix(TechnicianActivityType type)
{
    return italianName(type) + QStringLiteral(": ");
}

} // namespace TechnicianActivityTypeX
