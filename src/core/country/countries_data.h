// The compiled-in rows of the country table (countries_data.cpp), as plain
// UTF-8 literals; Countries (countries.h) turns them into Country values.
#pragma once

#include <array>
#include <cstddef>

struct CountryRow {
    const char *code;
    const char *italianName;
    const char *englishName;
};

inline constexpr std::size_t kCountryCount = 249;

extern const std::array<CountryRow, kCountryCount> kCountryRows;
