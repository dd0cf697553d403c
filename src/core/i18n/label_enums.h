// Enumerations that have localised labels but are not stored in database
// columns (the stored ones are generated from core/database/tables/enums.json):
// warehouse movement directions, product authorisation schemes, the fields of
// the client import, the company modules and the sections of the office and
// technician shells. Each has the same name table as the generated ones, so
// toName, fromName and enumValues work on them too.
#pragma once

#include "core/database/sql/enum_traits.h"

#include <array>
#include <string_view>

enum class WarehouseMovementDirection { load, discharge };
template <> struct EnumTraits<WarehouseMovementDirection> {
    static constexpr std::string_view typeName = "WarehouseMovementDirection";
    static constexpr std::array<std::string_view, 2> names{"load", "discharge"};
};

enum class ProductAuthorizationScheme { italianPmc, euBiocide, usEpa, generic };
template <> struct EnumTraits<ProductAuthorizationScheme> {
    static constexpr std::string_view typeName = "ProductAuthorizationScheme";
    static constexpr std::array<std::string_view, 4> names{"italianPmc", "euBiocide", "usEpa", "generic"};
};

enum class ClientImportField {
    name,
    address,
    city,
    province,
    coordinates,
    latitude,
    longitude,
    phone,
    contactName,
    contactPhone,
    notes,
    ignore
};
template <> struct EnumTraits<ClientImportField> {
    static constexpr std::string_view typeName = "ClientImportField";
    static constexpr std::array<std::string_view, 12> names{
        "name",      "address", "city",        "province",     "coordinates", "latitude",
        "longitude", "phone",   "contactName", "contactPhone", "notes",       "ignore"};
};

enum class CompanyModule {
    campagne,
    ticket,
    presenze,
    mezziAziendali,
    schedeSicurezza,
    compliance,
    articoli
};
template <> struct EnumTraits<CompanyModule> {
    static constexpr std::string_view typeName = "CompanyModule";
    static constexpr std::array<std::string_view, 7> names{
        "campagne", "ticket", "presenze", "mezziAziendali", "schedeSicurezza", "compliance", "articoli"};
};

enum class OfficeScreenId {
    dashboard,
    calendario,
    approvazioni,
    rapportiIntervento,
    articoli,
    tecnici,
    clienti,
    ticket,
    presenze,
    campagne,
    schedeSicurezza,
    mezziAziendali,
    compliance,
    impostazioni
};
template <> struct EnumTraits<OfficeScreenId> {
    static constexpr std::string_view typeName = "OfficeScreenId";
    static constexpr std::array<std::string_view, 14> names{
        "dashboard",       "calendario",     "approvazioni", "rapportiIntervento", "articoli",
        "tecnici",         "clienti",        "ticket",       "presenze",           "campagne",
        "schedeSicurezza", "mezziAziendali", "compliance",   "impostazioni"};
};

enum class TechnicianScreenId {
    oggi,
    calendario,
    rapporti,
    campagne,
    sicurezza,
    compliance,
    presenze,
    impostazioni
};
template <> struct EnumTraits<TechnicianScreenId> {
    static constexpr std::string_view typeName = "TechnicianScreenId";
    static constexpr std::array<std::string_view, 8> names{
        "oggi", "calendario", "rapporti", "campagne", "sicurezza", "compliance", "presenze", "impostazioni"};
};
