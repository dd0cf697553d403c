/*
 * Builds the list of Country values once from the compiled-in rows and answers lookups from it.
 * byCode and search both read the list through all() and return copies of its rows, so a caller
 * can change a result without touching the table.
 */
#include "core/country/countries.h"

#include "core/country/countries_data.h"

#include <algorithm>

const QList<Country> &Countries::all()
{
    static const QList<Country> rows = [] {
        QList<Country> list;
        list.reserve(qsizetype(kCountryRows.size()));
        for (const CountryRow &row : kCountryRows) {
            list.append(Country{QString::fromUtf8(row.code), QString::fromUtf8(row.italianName),
                                QString::fromUtf8(row.englishName)});
        }
        return list;
    }();
    return rows;
}

std::optional<Country> Countries::byCode(const std::optional<QString> &code)
{
    const QString wanted = code.value_or(QString()).trimmed().toUpper();
    if (wanted.isEmpty()) {
        return std::nullopt;
    }
    const QList<Country> &rows = all();
    const auto found = std::find_if(rows.cbegin(), rows.cend(),
                                    [&](const Country &country) { return country.code == wanted; });
    if (found == rows.cend()) {
        return std::nullopt;
    }
    return *found;
}

QList<Country> Countries::search(const QString &query, const QString &languageCode)
{
    const QString q = query.trimmed().toLower();
    QList<Country> matches;
    for (const Country &country : all()) {
        // Names match on any part but a code only in full: "de" finds Germany by its code and
        // Sweden by its English name.
        if (q.isEmpty() || country.italianName.toLower().contains(q) ||
            country.englishName.toLower().contains(q) || country.code.toLower() == q) {
            matches.append(country);
        }
    }
    // The sort is stable, so rows with equal names keep their order from all().
    std::stable_sort(matches.begin(), matches.end(), [&](const Country &a, const Country &b) {
        return a.name(languageCode) < b.name(languageCode);
    });
    return matches;
}
