// Dates and times for a language and, where known, a country, in the
// patterns that CLDR gives for a few skeletons (through ICU's pattern
// generator); never hand-written patterns. A value of this class is only a
// locale name: it is cheap to copy and may be used on any thread (the ICU
// formatters behind it are cached per thread).
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class AppDates {
public:
    // For the views: the UI locale's language, refined by the first of the
    // device's preferred locales with that language and a country for which
    // date data exists ("de" with en-US, de-AT gives de_AT).
    static AppDates of(const QString &uiLocale, const QStringList &devicePreferredLocales);
    // For documents in a language and country (report PDFs, invoices in "it"
    // and "IT", messages): "<language>_<COUNTRY>" when date data exists for it,
    // else the language alone.
    static AppDates forDocument(const QString &languageCode, const std::optional<QString> &countryCode);
    // Whether the locale data has a locale of that canonical name ("de_AT").
    static bool hasDateData(const QString &localeName);

    // A canonical locale name: a language code, or a language code, "_" and
    // an upper-case country code.
    explicit AppDates(QString localeName) : m_localeName(std::move(localeName)) {}
    const QString &localeName() const { return m_localeName; }

    // Numeric date (skeleton yMd), day and month written with two digits.
    QString date(const QDateTime &dateTime) const;
    // Hours and minutes in the locale's 12- or 24-hour convention (jm).
    QString time(const QDateTime &dateTime) const;
    // date, a blank, time.
    QString dateTime(const QDateTime &dateTime) const;
    // date, a blank, time with seconds (jms).
    QString dateTimeWithSeconds(const QDateTime &dateTime) const;
    // Weekday, day, month name and year (yMMMMEEEEd), first letter upper-case.
    QString fullDate(const QDateTime &dateTime) const;
    // Day and month (Md), both with two digits.
    QString dayMonth(const QDateTime &dateTime) const;
    // Month name and year (yMMMM), first letter upper-case.
    QString monthYear(const QDateTime &dateTime) const;
    // The abbreviated weekday names (E) from Monday to Sunday, each with its
    // first letter upper-case.
    QStringList weekdayShortFromMonday() const;

private:
    QString m_localeName;
};

// The first character upper-cased, the rest kept; an empty text stays empty.
QString upperCaseFirst(QString text);
