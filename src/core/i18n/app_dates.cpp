// Date formatting over ICU: patterns from the skeletons, formatters cached per
// thread and locale.
#include "core/i18n/app_dates.h"

#include "l10n/generated/app_localizations.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

// Whether a lone day or month field is padded to two digits after ICU has chosen the pattern.
enum class Widen { no, dayAndMonth };

QString fromIcu(const icu::UnicodeString &text)
{
    // Both libraries hold UTF-16, so the units are copied without conversion. The length is passed
    // because ICU's buffer need not end in a null.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

// Doubles every lone "d" or "M" of a pattern ("d/M/y" becomes "dd/MM/y");
// longer runs, other fields and quoted literal text stay as they are.
QString widenDayAndMonth(const QString &pattern)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        result.append(c);
        // A doubled quote, the pattern's way to write an apostrophe, flips the flag twice and so
        // leaves the state unchanged.
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || (c != QLatin1Char('d') && c != QLatin1Char('M'))) {
            continue;
        }
        const auto isDayOrMonth = [&pattern](qsizetype at) {
            return at >= 0 && at < pattern.size() &&
                   (pattern.at(at) == QLatin1Char('d') || pattern.at(at) == QLatin1Char('M'));
        };
        // Looks at both neighbours in the original pattern, not in the growing result. In "d/M/y"
        // the "d" has no such neighbour and is doubled; in "dd/MM/y" each letter has one and
        // nothing is added.
        if (!isDayOrMonth(i - 1) && !isDayOrMonth(i + 1)) {
            result.append(c);
        }
    }
    return result;
}

// The formatter of one locale and skeleton on the calling thread. Formatters
// are not shared between threads; each thread builds its own once.
const icu::SimpleDateFormat &formatterFor(const QString &localeName, const char *skeleton, Widen widen)
{
    using Key = std::pair<QString, QString>;
    thread_local std::map<Key, std::unique_ptr<icu::SimpleDateFormat>> formatters;
    // The "+" keeps padded and plain formatters of one skeleton apart: "yMd+" and "yMd" are
    // separate entries.
    const Key key{localeName, QString::fromLatin1(skeleton) + (widen == Widen::dayAndMonth ? "+" : "")};
    // The entry exists before its formatter does. If building throws, the pointer stays null and
    // the next call tries again.
    auto &slot = formatters[key];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale(localeName.toLatin1().constData());
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        icu::UnicodeString pattern;
        // ICU calls do nothing once the status holds a failure, so an error here is carried
        // through to the single check after the formatter is made. The generator must not be used
        // before this test, as it may be null.
        if (U_SUCCESS(status)) {
            pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
        }
        if (widen == Widen::dayAndMonth) {
            pattern = toIcu(widenDayAndMonth(fromIcu(pattern)));
        }
        auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status)) {
            throw std::runtime_error(std::string("no date format for ") + localeName.toStdString() + " " +
                                     skeleton + ": " + u_errorName(status));
        }
        // The formatter gets the wall-clock fields of the local time as if
        // they were UTC, so its own idea of the time zone plays no part.
        formatter->adoptTimeZone(icu::TimeZone::getGMT()->clone());
        slot = std::move(formatter);
    }
    // Entries are not removed or replaced once filled, so the reference stays good for the life of
    // the thread.
    return *slot;
}

QString format(const QString &localeName, const char *skeleton, const QDateTime &dateTime,
               Widen widen = Widen::no)
{
    const QDateTime local = dateTime.toLocalTime();
    // Relabels the local clock time as UTC instead of converting it. In a UTC+2 zone, 14:30 local
    // becomes 14:30 UTC, not 12:30, and the GMT formatter then prints 14:30.
    const QDateTime wallClock(local.date(), local.time(), Qt::UTC);
    icu::UnicodeString text;
    formatterFor(localeName, skeleton, widen).format(static_cast<UDate>(wallClock.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

// Region codes that ISO 3166 withdrew, with their successors.
QString currentRegion(const QString &region)
{
    static const QHash<QString, QString> replaced{
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    // Codes not in the table come back unchanged: "DD" gives "DE", "AT" stays "AT".
    return replaced.value(region, region);
}

// The region of a locale such as "de-AT", "de_AT", "zh-Hans-CN" or "es-419":
// the first subtag after the language (and an optional script) of two
// letters or three digits; empty when there is none.
QString regionOf(const QString &locale)
{
    // The dot and "@" also cut off POSIX suffixes: "de_AT.UTF-8" splits into "de", "AT", "UTF" and
    // "8".
    static const QRegularExpression separators(QStringLiteral("[-_.@]"));
    const QStringList parts = locale.split(separators);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (i == 1 && part.size() == 4) {
            continue; // a script
        }
        const bool letters = part.size() == 2 && part.at(0).isLetter() && part.at(1).isLetter();
        const bool digits =
            part.size() == 3 && std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.isDigit(); });
        // The first subtag that is not a script settles the answer. In "zh-Hans-CN", "Hans" is
        // skipped and "CN" returned; in "ca-valencia", "valencia" is no region, so the result is
        // empty and later subtags are not tried.
        return letters || digits ? part.toUpper() : QString();
    }
    return QString();
}

} // namespace

QString upperCaseFirst(QString text)
{
    // Indexing an empty string is not allowed, so it is returned as it came.
    if (!text.isEmpty()) {
        text[0] = text.at(0).toUpper();
    }
    return text;
}

bool AppDates::hasDateData(const QString &localeName)
{
    // Collected once, on first use, and shared by all threads. ICU writes these names with
    // underscores, so "de_AT" can be found but "de-AT" cannot.
    static const QSet<QString> available = [] {
        QSet<QString> names;
        int32_t count = 0;
        const icu::Locale *locales = icu::DateFormat::getAvailableLocales(count);
        for (int32_t i = 0; i < count; ++i) {
            names.insert(QString::fromLatin1(locales[i].getName()));
        }
        return names;
    }();
    return available.contains(localeName);
}

// Keeps the language of the interface and takes only the region from the device. With a German
// interface and the device list "en-US", "de-AT", the first entry is passed over for its language
// and the second gives "de_AT". Entries without a region, or whose combination ICU does not list,
// are skipped too; if none fits, the language alone is used.
AppDates AppDates::of(const QString &uiLocale, const QStringList &devicePreferredLocales)
{
    const QString language = localeLanguageCode(uiLocale);
    for (const QString &preferred : devicePreferredLocales) {
        if (localeLanguageCode(preferred) != language) {
            continue;
        }
        const QString region = regionOf(preferred);
        if (region.isEmpty()) {
            continue;
        }
        const QString candidate = language + QLatin1Char('_') + currentRegion(region);
        if (hasDateData(candidate)) {
            return AppDates(candidate);
        }
    }
    return AppDates(language);
}

// Depends on its arguments alone, not on the device's locales, so a document's dates look the same
// wherever it is made. "de" with " ch " asks for "de_CH"; a missing, blank or unlisted country
// falls back to "de".
AppDates AppDates::forDocument(const QString &languageCode, const std::optional<QString> &countryCode)
{
    const QString language = languageCode.trimmed().toLower();
    const QString country = countryCode.value_or(QString()).trimmed().toUpper();
    if (!country.isEmpty()) {
        const QString wanted = language + QLatin1Char('_') + country;
        if (hasDateData(wanted)) {
            return AppDates(wanted);
        }
    }
    return AppDates(language);
}

QString AppDates::date(const QDateTime &dateTime) const
{
    // Padding gives dates an even width: where the locale's pattern is "d/M/y", 5 March 2024 reads
    // 05/03/2024.
    return format(m_localeName, "yMd", dateTime, Widen::dayAndMonth);
}

QString AppDates::time(const QDateTime &dateTime) const
{
    // "j" stands for the locale's preferred hour cycle, so the same call gives 12-hour or 24-hour
    // times.
    return format(m_localeName, "jm", dateTime);
}

QString AppDates::dateTime(const QDateTime &dateTime) const
{
    return date(dateTime) + QLatin1Char(' ') + time(dateTime);
}

QString AppDates::dateTimeWithSeconds(const QDateTime &dateTime) const
{
    return date(dateTime) + QLatin1Char(' ') + format(m_localeName, "jms", dateTime);
}

QString AppDates::fullDate(const QDateTime &dateTime) const
{
    // Some languages write weekdays in lower case; the Italian "lunedì 1 gennaio 2024" becomes
    // "Lunedì 1 gennaio 2024".
    return upperCaseFirst(format(m_localeName, "yMMMMEEEEd", dateTime));
}

QString AppDates::dayMonth(const QDateTime &dateTime) const
{
    return format(m_localeName, "Md", dateTime, Widen::dayAndMonth);
}

QString AppDates::monthYear(const QDateTime &dateTime) const
{
    return upperCaseFirst(format(m_localeName, "yMMMM", dateTime));
}

QStringList AppDates::weekdayShortFromMonday() const
{
    // 1 January 2024 was a Monday, so adding 0 to 6 days walks the week from Monday to Sunday
    // whatever the locale's own first day is.
    const QDate monday(2024, 1, 1);
    QStringList names;
    for (int day = 0; day < 7; ++day) {
        // Noon stays clear of clock changes around midnight, which could otherwise move the time
        // to a neighbouring day.
        names << upperCaseFirst(format(m_localeName, "E", QDateTime(monday.addDays(day), QTime(12, 0))));
    }
    return names;
}
