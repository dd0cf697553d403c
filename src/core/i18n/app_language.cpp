// Codes, names and the lookup rules of the nine languages.
#include "core/i18n/app_language.h"

#include "l10n/generated/app_localizations.h"

#include <QHash>
#include <QStringList>

namespace {

// Ties the enumerators of AppLanguage to codes and names, and finds a language from a code, a
// locale or a country. The enumerator's number is the index into one constant table, so that table
// must keep the order of the enumeration. A locale is first reduced to its language code and then
// goes through the code lookup, while a country goes through a separate table built on first use.
// The lookups differ on failure: a bare code gives none, a locale falls back to Italian.
struct LanguageInfo {
    const char *code;
    const char *nativeName;
    const char *name;
};

// Indexed by AppLanguage::Value.
constexpr std::array<LanguageInfo, 9> kLanguages{{
    {"it", "Italiano", "italian"},
    {"en", "English", "english"},
    {"es", "Español", "spanish"},
    {"fr", "Français", "french"},
    {"de", "Deutsch", "german"},
    {"pt", "Português", "portuguese"},
    {"ro", "Română", "romanian"},
    {"pl", "Polski", "polish"},
    {"nl", "Nederlands", "dutch"},
}};

const LanguageInfo &infoOf(AppLanguage language)
{
    // The inner cast goes through the class's conversion to Value, the outer one makes it an
    // index: german is 4 and finds the row "de".
    return kLanguages[static_cast<std::size_t>(static_cast<AppLanguage::Value>(language))];
}

// The document language of each country that has one; others read English.
const QHash<QString, AppLanguage> &countryLanguages()
{
    // Built once, on the first call; C++ makes the initialisation of a local static thread-safe,
    // and the table is only read afterwards.
    static const QHash<QString, AppLanguage> table = [] {
        const std::pair<AppLanguage, const char *> rows[] = {
            {AppLanguage::italian, "IT SM VA"},
            {AppLanguage::spanish, "ES AD MX AR CO CL PE VE EC GT CU BO DO HN PY SV NI CR PA UY GQ"},
            {AppLanguage::french, "FR MC LU"},
            {AppLanguage::german, "DE AT LI CH"},
            {AppLanguage::portuguese, "PT BR AO MZ CV GW ST TL"},
            {AppLanguage::romanian, "RO MD"},
            {AppLanguage::polish, "PL"},
            {AppLanguage::dutch, "NL BE SR"},
        };
        QHash<QString, AppLanguage> result;
        for (const auto &[language, countries] : rows) {
            for (const QString &country : QString::fromLatin1(countries).split(QLatin1Char(' '))) {
                // A country listed in two rows would silently take the language of the later one,
                // so each code belongs in one row.
                result.insert(country, language);
            }
        }
        return result;
    }();
    return table;
}

} // namespace

const std::array<AppLanguage, 9> &AppLanguage::values()
{
    static const std::array<AppLanguage, 9> all{italian,    english,  spanish, french, german,
                                                portuguese, romanian, polish,  dutch};
    return all;
}

std::optional<AppLanguage> AppLanguage::byCode(const QString &code)
{
    const QString normalized = code.trimmed().toLower();
    if (normalized.isEmpty()) {
        return std::nullopt;
    }
    // Cuts at the first separator: "pt_BR" becomes "pt_br", the loop stops at 2 and "pt" is looked
    // up. Without a separator the whole text is the code, so "ita" matches nothing.
    qsizetype end = 0;
    while (end < normalized.size() && normalized.at(end) != QLatin1Char('-') &&
           normalized.at(end) != QLatin1Char('_')) {
        ++end;
    }
    const QString language = normalized.left(end);
    for (AppLanguage candidate : values()) {
        if (language == QLatin1String(infoOf(candidate).code)) {
            return candidate;
        }
    }
    return std::nullopt;
}

AppLanguage AppLanguage::resolve(const std::optional<QString> &locale)
{
    if (!locale) {
        return italian;
    }
    return byCode(localeLanguageCode(*locale)).value_or(italian);
}

AppLanguage AppLanguage::forCountry(const std::optional<QString> &countryCode)
{
    const QString country = countryCode.value_or(QString()).trimmed().toUpper();
    if (country.isEmpty()) {
        return italian;
    }
    // The default has to be given, as AppLanguage has no default constructor. " ch " arrives here
    // as "CH" and gives German; "GB" is in no row and gives English.
    return countryLanguages().value(country, english);
}

QString AppLanguage::code() const
{
    return QString::fromLatin1(infoOf(*this).code);
}

QString AppLanguage::nativeName() const
{
    // Read as UTF-8 because names such as "Français" hold non-ASCII letters; the codes and English
    // names are plain ASCII.
    return QString::fromUtf8(infoOf(*this).nativeName);
}

QString AppLanguage::name() const
{
    return QString::fromLatin1(infoOf(*this).name);
}

std::unique_ptr<AppLocalizations> localizationsFor(AppLanguage language)
{
    return localizationsFor(language.code());
}
