// Dates and times per language, checked against what ICU itself gives for the
// equivalent skeletons, plus the locale chosen for the views and documents.
#include "core/i18n/app_dates.h"

#include "l10n/qstring_printer.h"
#include "support/scoped_env.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace {

// 5 March 2025, a Wednesday, 09:07:04 local time: one-digit day, month, hour
// and minute, so every widening and 12/24-hour rule shows.
const QDateTime kMoment(QDate(2025, 3, 5), QTime(9, 7, 4));

// The text ICU gives for a skeleton in a locale, formatting the same
// wall-clock time.
QString icuText(const char *locale, const char *skeleton, const QDateTime &moment = kMoment)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createInstanceForSkeleton(
        icu::UnicodeString(skeleton), icu::Locale(locale), status));
    EXPECT_TRUE(U_SUCCESS(status)) << locale << " " << skeleton;
    format->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    const QDateTime wallClock(moment.date(), moment.time(), Qt::UTC);
    icu::UnicodeString text;
    format->format(static_cast<UDate>(wallClock.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString capitalised(QString text)
{
    text[0] = text.at(0).toUpper();
    return text;
}

} // namespace

TEST(AppDatesTest, EachFormatIsTheLocalePatternOfItsSkeleton)
{
    for (const char *locale : {"it", "en", "de", "fr", "pl", "ro"}) {
        SCOPED_TRACE(locale);
        const AppDates dates(QString::fromLatin1(locale));
        // The two-digit forms are what ICU gives when asked for two digits.
        EXPECT_EQ(dates.date(kMoment), icuText(locale, "yMMdd"));
        EXPECT_EQ(dates.dayMonth(kMoment), icuText(locale, "MMdd"));
        EXPECT_EQ(dates.time(kMoment), icuText(locale, "jm"));
        EXPECT_EQ(dates.dateTime(kMoment), icuText(locale, "yMMdd") + ' ' + icuText(locale, "jm"));
        EXPECT_EQ(dates.dateTimeWithSeconds(kMoment),
                  icuText(locale, "yMMdd") + ' ' + icuText(locale, "jms"));
        EXPECT_EQ(dates.fullDate(kMoment), capitalised(icuText(locale, "yMMMMEEEEd")));
        EXPECT_EQ(dates.monthYear(kMoment), capitalised(icuText(locale, "yMMMM")));
        EXPECT_TRUE(dates.fullDate(kMoment).at(0).isUpper());
        EXPECT_TRUE(dates.monthYear(kMoment).at(0).isUpper());

        // Monday 6 January 2025 and the days after it.
        QStringList week;
        for (int day = 0; day < 7; ++day) {
            week << capitalised(icuText(locale, "E", QDateTime(QDate(2025, 1, 6 + day), QTime(8, 0))));
        }
        EXPECT_EQ(dates.weekdayShortFromMonday(), week);
    }
}

TEST(AppDatesTest, KnownTextsOfItalianAndEnglish)
{
    const AppDates italian(QStringLiteral("it"));
    EXPECT_EQ(italian.date(kMoment), QStringLiteral("05/03/2025"));
    EXPECT_EQ(italian.time(kMoment), QStringLiteral("09:07"));
    EXPECT_EQ(italian.fullDate(kMoment), QStringLiteral("Mercoledì 5 marzo 2025"));
    EXPECT_EQ(italian.weekdayShortFromMonday().first(), QStringLiteral("Lun"));
    EXPECT_EQ(AppDates(QStringLiteral("en")).date(kMoment), QStringLiteral("03/05/2025"));
    EXPECT_EQ(AppDates(QStringLiteral("de")).dayMonth(kMoment), QStringLiteral("05.03."));
}

TEST(AppDatesTest, TheLocalTimeOfAnInstantIsShown)
{
    // An instant given in UTC prints as the wall-clock time of the local zone.
    {
        ScopedEnv env;
        env.set("TZ", "Europe/Rome");
        tzset();
        const QDateTime utc(QDate(2025, 3, 5), QTime(8, 7, 4), Qt::UTC);
        EXPECT_EQ(AppDates(QStringLiteral("it")).dateTimeWithSeconds(utc),
                  QStringLiteral("05/03/2025 09:07:04"));
        const QDateTime summer(QDate(2025, 7, 31), QTime(22, 30), Qt::UTC);
        EXPECT_EQ(AppDates(QStringLiteral("it")).dateTime(summer), QStringLiteral("01/08/2025 00:30"));
    }
    tzset();
}

TEST(AppDatesTest, LocaleForTheViewsAndForDocuments)
{
    const struct {
        const char *ui;
        QStringList device;
        const char *expected;
    } views[] = {
        {"de", {"en-US", "de-AT"}, "de_AT"},
        {"de", {"en-US", "de"}, "de"},       // no country
        {"de", {"de-XX"}, "de"},             // no date data for it
        {"it", {"it_CH", "it-IT"}, "it_CH"}, // first matching one
        {"ro", {"mo-MD"}, "ro_MD"},          // deprecated language code
        {"de", {"de-DD"}, "de_DE"},          // deprecated region code
        {"pt", {"pt-Latn-BR"}, "pt_BR"},     // with a script
        {"en", {}, "en"},
    };
    for (const auto &c : views) {
        EXPECT_EQ(AppDates::of(QString::fromLatin1(c.ui), c.device).localeName(), QLatin1String(c.expected))
            << c.ui << " " << c.device.join(',').toStdString();
    }

    const struct {
        const char *language;
        std::optional<QString> country;
        const char *expected;
    } documents[] = {
        {"it", "IT", "it_IT"},      {"it", " ch ", "it_CH"}, {"de", "ZZ", "de"},
        {"fr", std::nullopt, "fr"}, {"pl", "", "pl"},
    };
    for (const auto &c : documents) {
        EXPECT_EQ(AppDates::forDocument(QString::fromLatin1(c.language), c.country).localeName(),
                  QLatin1String(c.expected))
            << c.language;
    }
}
