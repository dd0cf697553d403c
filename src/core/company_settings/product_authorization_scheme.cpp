/*
 * Maps a country code to one of four schemes by testing the cases in order on a trimmed,
 * upper-cased copy. A missing code is treated as an empty string, so it shares the Italian branch,
 * and a code that no test matches ends as generic.
 */
#include "core/company_settings/product_authorization_scheme.h"

#include <QSet>

namespace {

// The European Union's 27 member states, and Iceland, Liechtenstein and
// Norway.
const QSet<QString> &euBiocideCountries()
{
    // Built once on first use. The entries are upper case, so a lookup must use the normalised
    // code.
    static const QSet<QString> codes{
        QStringLiteral("AT"), QStringLiteral("BE"), QStringLiteral("BG"), QStringLiteral("HR"), QStringLiteral("CY"),
        QStringLiteral("CZ"), QStringLiteral("DK"), QStringLiteral("EE"), QStringLiteral("FI"), QStringLiteral("FR"),
        QStringLiteral("DE"), QStringLiteral("GR"), QStringLiteral("HU"), QStringLiteral("IE"), QStringLiteral("IT"),
        QStringLiteral("LV"), QStringLiteral("LT"), QStringLiteral("LU"), QStringLiteral("MT"), QStringLiteral("NL"),
        QStringLiteral("PL"), QStringLiteral("PT"), QStringLiteral("RO"), QStringLiteral("SK"), QStringLiteral("SI"),
        QStringLiteral("ES"), QStringLiteral("SE"), QStringLiteral("IS"), QStringLiteral("LI"), QStringLiteral("NO"),
    };
    return codes;
}

} // namespace

ProductAuthorizationScheme productAuthorizationSchemeForCountry(const std::optional<QString> &countryCode)
{
    const QString code = countryCode.value_or(QString()).trimmed().toUpper();
    if (code.isEmpty() || code == QLatin1String("IT")) {
        return ProductAuthorizationScheme::italianPmc;
    }
    if (code == QLatin1String("US")) {
        return ProductAuthorizationScheme::usEpa;
    }
    // IT is in the set too, so the Italian test has to come first, or IT would give euBiocide. For
    // example " gr " becomes GR and gives euBiocide, while CH is not in the set and gives generic.
    return euBiocideCountries().contains(code) ? ProductAuthorizationScheme::euBiocide
                                               : ProductAuthorizationScheme::generic;
}
