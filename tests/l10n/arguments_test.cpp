// How arguments enter texts: integers as plain digits, texts unchanged, each
// language placing them where its grammar wants; build values written in.
#include "l10n/generated/app_localizations.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Looks up a fresh catalogue by language code and hands it to the caller. In a call such as
// in("it")->pdfPageOf(1, 1) the temporary lives until the whole expression ends, so nothing has to
// be stored.
std::unique_ptr<AppLocalizations> in(const char *language)
{
    return lookupAppLocalizations(QString::fromLatin1(language));
}
} // namespace

TEST(ArgumentsTest, IntegersWithoutGroupingOrPadding)
{
    // Zero, a negative and seven digits: the last would come out as 1.234.567 if a text went
    // through the German or Italian number format. The French expectation is built with arg(),
    // which writes plain digits unless %L asks for the locale's own.
    const struct {
        qint64 value;
        const char *italian;
        const char *german;
    } cases[] = {
        {0, "Cliente #0", "Kunde Nr. 0"},
        {-3, "Cliente #-3", "Kunde Nr. -3"},
        {1234567, "Cliente #1234567", "Kunde Nr. 1234567"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(in("it")->commonClientNumber(c.value), QString::fromUtf8(c.italian));
        EXPECT_EQ(in("de")->commonClientNumber(c.value), QString::fromUtf8(c.german));
        // Whatever the language's own number format would do with it.
        EXPECT_EQ(in("fr")->techCalendarMore(c.value), QStringLiteral("+%1 autres").arg(c.value));
    }
    // A count that also selects a plural form keeps its plain digits.
    EXPECT_EQ(in("it")->officeAttendanceShiftCount(1234567), QStringLiteral("1234567 turni"));
    EXPECT_EQ(in("it")->pdfPageOf(1, 1), QStringLiteral("Pagina 1 di 1"));
    // Different values, so swapped arguments would show, as "Step 12 of 1"; the page check with 1
    // and 1 could not tell.
    EXPECT_EQ(in("en")->tourStepOf(1, 12), QStringLiteral("Step 1 of 12"));
}

TEST(ArgumentsTest, TextsInsertedUnchangedInEachLanguagesPlace)
{
    // A null string inserts nothing; the label keeps its colon and trailing space.
    EXPECT_EQ(in("it")->commonErrorWithDetail(QString()), QStringLiteral("Errore: "));
    EXPECT_EQ(in("fr")->commonErrorWithDetail(QStringLiteral("x")), QStringLiteral("Erreur : x"));
    // Outer spaces, quotes and a brace pair in the argument must come through untrimmed, unescaped
    // and not taken as a placeholder, even right beside the text's own quotes.
    EXPECT_EQ(in("it")->clientsNoMatch(QStringLiteral("  \"a\" {b} ")),
              QStringLiteral("Nessun cliente corrisponde a \"  \"a\" {b} \""));
    // German opens the sentence with the argument where other languages may end with it.
    EXPECT_EQ(in("de")->interventionCallFailed(QStringLiteral("+39 02 123")),
              QStringLiteral("+39 02 123 konnte nicht angerufen werden"));
    EXPECT_EQ(in("pl")->productAvailable(QStringLiteral("A1"), QStringLiteral("12"), QStringLiteral("kg")),
              QStringLiteral("A1 · dostępne: 12 kg"));
    // Unit and product stand in argument order here, with the German quotation marks coming from
    // the catalogue and not from the argument.
    EXPECT_EQ(
        in("de")->activityDischarged(QStringLiteral("13"), QStringLiteral("g"), QStringLiteral("CYMINA")),
        QStringLiteral("Aus dem Lager entnommen: 13 g „CYMINA“"));
    EXPECT_EQ(
        in("en")->vehicleDeleteBody(QStringLiteral("AB123CD")),
        QStringLiteral("\"AB123CD\" will be permanently removed, both on this device and in the Cloud."));
    EXPECT_EQ(in("it")->attendanceWrongPlaceBody(250, 100),
              QStringLiteral(
                  "La tua posizione attuale non corrisponde a quella della sede dell'attività lavorativa "
                  "(sei a circa 250 m di distanza, il raggio consentito è di 100 m)."));
}

TEST(ArgumentsTest, LiteralBracesAndLineBreaksSurvive)
{
    // Braces that belong to the wording must reach the user as written, not be read as arguments.
    EXPECT_EQ(
        in("it")->billingFieldNumberFormatHelp(),
        QStringLiteral("Come lo scrive Aruba: {n} è il numero, {aa} l'anno a due cifre, {aaaa} a quattro. "
                       "Per esempio FPR {n}/{aa}."));
    EXPECT_EQ(in("it")->campaignStopAndSave(), QStringLiteral("Interrompi\ne salva"));
}

TEST(ArgumentsTest, HostNamesComeFromTheSettings)
{
    qputenv("VANTORO_LEGAL_SITE_BASE_URL", "https://legal.example.org/docs");
    qputenv("VANTORO_OPEN_HOLIDAYS_BASE_URL", "https://holidays.example.net/v1");
    EXPECT_EQ(in("it")->legalOpenFailed(),
              QStringLiteral("Impossibile aprire il documento: lo trovi su legal.example.org."));
    EXPECT_TRUE(in("en")->holidayCalendarSources().startsWith(
        QStringLiteral("Sources of suggested dates: OpenHolidays (holidays.example.net, data licensed")));
    // EXPECT failures don't leave the test, so these lines still run after one and later tests in
    // the same process don't see the example hosts.
    qunsetenv("VANTORO_LEGAL_SITE_BASE_URL");
    qunsetenv("VANTORO_OPEN_HOLIDAYS_BASE_URL");
}

// The WhatsApp notice is a number of hours; the languages that abbreviate it write
// it as their own duration texts do, which reads right for 1 hour as for 24.
// Italian, English and Dutch spell the word out ("uur" does not change with the number).
TEST(ArgumentsTest, NoticeHoursAbbreviatedAsTheLanguagesDurations)
{
    for (const char *language : {"de", "es", "fr", "pl", "pt", "ro"}) {
        const auto texts = in(language);
        // 1 takes the singular; 24 takes the few form in Polish and the other form in Romanian, so
        // both abbreviations are met.
        for (const qint64 hours : {1, 24}) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(hours));
            // The expectation comes from the same catalogue, so a reworded duration has to be
            // followed by both WhatsApp texts.
            const QString duration = texts->durationHours(hours);
            EXPECT_TRUE(texts->whatsappNumberAndNotice(QStringLiteral("+39 333"), hours).endsWith(duration))
                << texts->whatsappNumberAndNotice(QStringLiteral("+39 333"), hours).toStdString();
            EXPECT_TRUE(texts->whatsappDefaultMessage(QStringLiteral("Rossi"), hours).contains(duration))
                << texts->whatsappDefaultMessage(QStringLiteral("Rossi"), hours).toStdString();
        }
    }
}
