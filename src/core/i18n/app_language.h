// The nine languages of the user interface, in the order of every list and
// menu of languages, with their codes and native names, and the rules that
// find a language for a code, a locale or a country.
#pragma once

#include <QString>

#include <array>
#include <memory>
#include <optional>

class AppLocalizations;

class AppLanguage {
public:
    enum Value { italian, english, spanish, french, german, portuguese, romanian, polish, dutch };

    constexpr AppLanguage(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // Every language, in table order.
    static const std::array<AppLanguage, 9> &values();
    // The language of a code, also one with a region after "_" or "-"
    // ("pt_BR", "it-IT"), trimmed and in any case; none for an empty or
    // unknown code.
    static std::optional<AppLanguage> byCode(const QString &code);
    // The language of a locale ("de_AT", "mo"): its language code after the
    // replacement of deprecated codes, Italian when that is none of the nine
    // or when there is no locale.
    static AppLanguage resolve(const std::optional<QString> &locale);
    // The language of documents for a client in a country (ISO 3166-1
    // alpha-2, any case, blanks trimmed): Italian without a country, English
    // for a country outside the table.
    static AppLanguage forCountry(const std::optional<QString> &countryCode);

    // "it", "en", ...
    QString code() const;
    // "Italiano", "English", ...
    QString nativeName() const;
    // The language-only locale of the code.
    QString locale() const { return code(); }
    // The value's name ("italian"), for log lines and test output.
    QString name() const;

private:
    Value m_value;
};

// The catalogue of a language, for texts built outside the views (invoices,
// report PDFs, sample data).
std::unique_ptr<AppLocalizations> localizationsFor(AppLanguage language);
