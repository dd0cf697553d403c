// Amounts of money in a currency, formatted for a locale by ICU's number
// formatter: the currency's symbol, its usual number of decimal places and
// the locale's currency pattern. Also the currency of a country.
#pragma once

#include <QString>

#include <unicode/numberformatter.h>

#include <optional>

class AppMoney {
public:
    // A format of the locale ("it", "de_AT") for the currency (an ISO 4217
    // code such as "EUR"); throws std::invalid_argument for a code that is not
    // three letters.
    AppMoney(const QString &localeName, const QString &currencyCode);
    // For the views: the UI locale's name.
    static AppMoney of(const QString &uiLocale, const QString &currencyCode)
    {
        return {uiLocale, currencyCode};
    }

    QString format(double amount) const;

    const QString &localeName() const { return m_localeName; }
    const QString &currencyCode() const { return m_currencyCode; }

private:
    QString m_localeName;
    QString m_currencyCode;
    // Immutable, so one value may be used on several threads.
    icu::number::LocalizedNumberFormatter m_formatter;
};

// The currency of a country (ISO 3166-1 alpha-2, any case, blanks trimmed):
// "EUR" for the euro countries, otherwise the default currency of the first
// locale of that country in the locale data, "EUR" when there is none or the
// code is not two characters long.
QString currencyForCountry(const std::optional<QString> &countryCode);
