// The fixed table of the 249 officially assigned ISO 3166-1 alpha-2 codes,
// ordered by code, with the lookups the country picker and the company's
// country need. The data is compiled in (countries_data.cpp); there is no
// row for a code outside the official assignment (XK, EU, ...).
#pragma once

#include "core/country/country.h"

#include <QList>
#include <QString>

#include <optional>

class Countries {
public:
    // Every row, by code.
    static const QList<Country> &all();
    // The row of the code (blanks around it and letter case ignored); none
    // for no code, a blank one or one without a row.
    static std::optional<Country> byCode(const std::optional<QString> &code);
    // The rows whose Italian or English name contains the trimmed query
    // (letter case ignored), or whose code is the query; every row for a
    // blank query. Sorted by name(languageCode) by plain UTF-16 code units,
    // so "Åland Islands" follows every name starting with a Latin letter.
    static QList<Country> search(const QString &query, const QString &languageCode);
};
