// A country by its ISO 3166-1 alpha-2 code, with its Italian and English
// short names. Equality and hash follow the code alone.
#pragma once

#include <QHashFunctions>
#include <QString>

struct Country {
    QString code;
    QString italianName;
    QString englishName;

    // The Italian name for a language code starting with "it" (any case),
    // else the English one.
    QString name(const QString &languageCode) const;
    // "Country(<code>)".
    QString toString() const;

    bool operator==(const Country &other) const { return code == other.code; }
};

inline size_t qHash(const Country &country, size_t seed = 0)
{
    return qHash(country.code, seed);
}
