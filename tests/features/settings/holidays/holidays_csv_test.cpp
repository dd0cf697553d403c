// The holiday list as CSV: each field's quoting, the order of the lines, the
// byte-order mark and the last line feed, and a mixed file read back by
// Python's csv module field for field.
#include "features/settings/domain/holidays_csv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Passed in by the tests, so that the expected lines do not depend on the attribution in the build
// settings.
const QString kAttribution = QStringLiteral("ODbL-1.0 - OpenHolidays (https://h.example) - https://l.example");

// The defaults describe a confirmed manual holiday in Italy without a subdivision, so each case
// names only what differs. The company code set here appears in none of the expected lines.
CompanyHoliday row(QDate date, QString name, HolidaySource source = HolidaySource::manual,
                   HolidayStatus status = HolidayStatus::confirmed, std::optional<QString> subdivision = {},
                   QString country = QStringLiteral("IT"))
{
    CompanyHoliday holiday;
    holiday.companyCode = QStringLiteral("ACME");
    // The day is held as local midnight; the export writes only its date part.
    holiday.date = QDateTime(date, QTime(0, 0));
    holiday.name = std::move(name);
    holiday.source = source;
    holiday.status = status;
    holiday.subdivisionCode = std::move(subdivision);
    holiday.countryCode = std::move(country);
    return holiday;
}

TEST(HolidaysCsvTest, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    const QDate day(2026, 5, 1);
    struct Case {
        const char *what;
        CompanyHoliday holiday;
        QString line;
    };
    // A comma, a quote, a line feed or a carriage return puts a field in quotes, and a quote
    // inside is doubled: La "Festa" becomes "La ""Festa""". Blanks at the ends do not count as a
    // reason. Source and status are written as their enumerator names, and the licence column is
    // filled only for openHolidays rows.
    const Case cases[] = {
        {"plain", row(day, QStringLiteral("Festa del Lavoro")),
         QStringLiteral("2026-05-01,Festa del Lavoro,IT,,manual,confirmed,")},
        {"comma", row(day, QStringLiteral("Santi Pietro, Paolo")),
         QStringLiteral("2026-05-01,\"Santi Pietro, Paolo\",IT,,manual,confirmed,")},
        {"quote", row(day, QStringLiteral("La \"Festa\"")),
         QStringLiteral("2026-05-01,\"La \"\"Festa\"\"\",IT,,manual,confirmed,")},
        {"line feed", row(day, QStringLiteral("Due\nrighe")),
         QStringLiteral("2026-05-01,\"Due\nrighe\",IT,,manual,confirmed,")},
        {"carriage return", row(day, QStringLiteral("Due\rrighe")),
         QStringLiteral("2026-05-01,\"Due\rrighe\",IT,,manual,confirmed,")},
        {"blanks kept, no quotes", row(day, QStringLiteral(" Festa ")),
         QStringLiteral("2026-05-01, Festa ,IT,,manual,confirmed,")},
        {"subdivision, licence of an OpenHolidays row",
         row(day, QStringLiteral("Fronleichnam"), HolidaySource::openHolidays, HolidayStatus::proposed,
             QStringLiteral("DE-BY"), QStringLiteral("DE")),
         QStringLiteral("2026-05-01,Fronleichnam,DE,DE-BY,openHolidays,proposed,ODbL-1.0 - OpenHolidays "
                        "(https://h.example) - https://l.example")},
        {"no licence for other sources, empty country",
         row(day, QStringLiteral("X"), HolidaySource::nager, HolidayStatus::rejected, QString(), QString()),
         QStringLiteral("2026-05-01,X,,,nager,rejected,")},
        {"built-in", row(day, QStringLiteral("X"), HolidaySource::builtIn),
         QStringLiteral("2026-05-01,X,IT,,builtIn,confirmed,")},
    };
    for (const Case &c : cases) {
        // Each holiday is exported alone, so the whole text must be the header and that one
        // record. A line break inside a quoted name stays as it is, which makes such a record span
        // two lines of text.
        EXPECT_EQ(holidaysToCsv({c.holiday}, kAttribution),
                  QStringLiteral("date,name,country,subdivision,source,status,licence\n") + c.line + "\n")
            << c.what;
    }
    // The licence text is a field like any other.
    EXPECT_TRUE(holidaysToCsv({row(day, QStringLiteral("X"), HolidaySource::openHolidays)}, QStringLiteral("a,b"))
                    .endsWith(QStringLiteral(",openHolidays,confirmed,\"a,b\"\n")));
}

TEST(HolidaysCsvTest, LinesByDateThenNameWithTheMarkFirstAndALineFeedLast)
{
    // The rows arrive with December first and "epifania" before "Epifania". Names are compared by
    // character code, where "E" (0x45) comes before "e" (0x65), so the two swap places; a sort
    // that ignored case and kept ties in order would leave them as given.
    const QList<CompanyHoliday> rows{
        row(QDate(2026, 12, 25), QStringLiteral("Natale"), HolidaySource::nager, HolidayStatus::rejected),
        row(QDate(2026, 1, 6), QStringLiteral("epifania"), HolidaySource::nager, HolidayStatus::proposed),
        row(QDate(2026, 1, 6), QStringLiteral("Epifania"), HolidaySource::nager, HolidayStatus::proposed),
    };
    const QByteArray bytes = holidaysCsvBytes(rows, kAttribution);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The mark takes three bytes, so the text proper starts at offset 3.
    EXPECT_EQ(bytes.mid(3), QByteArray("date,name,country,subdivision,source,status,licence\n"
                                       "2026-01-06,Epifania,IT,,nager,proposed,\n"
                                       "2026-01-06,epifania,IT,,nager,proposed,\n"
                                       "2026-12-25,Natale,IT,,nager,rejected,\n"));
    // An empty list still gives the mark and the header. The literal is split after \xBF because a
    // hex escape takes in every hex digit that follows, and the "da" of "date" would become part
    // of it.
    EXPECT_EQ(holidaysCsvBytes({}, kAttribution), QByteArray("\xEF\xBB\xBF"
                                                             "date,name,country,subdivision,source,status,licence\n"));
    // The attribution of the build settings names both addresses.
    EXPECT_TRUE(holidayAttributionText().startsWith(QStringLiteral("ODbL-1.0 - OpenHolidays (")));
}

TEST(HolidaysCsvTest, PythonsCsvModuleReadsEveryFieldBack)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Without python3 on the search path the test fails; it is not skipped.
    ASSERT_FALSE(python.isEmpty());
    // The first name joins a comma, quotes, a CR LF pair and a letter outside ASCII in one field.
    // The rows are out of date order, so the expected records below run June, August, November.
    const QList<CompanyHoliday> rows{
        row(QDate(2026, 8, 15), QStringLiteral("Ferragosto, \"Assunta\"\r\nè festa"), HolidaySource::openHolidays,
            HolidayStatus::proposed, QStringLiteral("IT-25")),
        row(QDate(2026, 6, 2), QStringLiteral("Festa della Repubblica"), HolidaySource::manual,
            HolidayStatus::confirmed),
        row(QDate(2026, 11, 1), QStringLiteral(""), HolidaySource::nager, HolidayStatus::rejected, QString()),
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("calendario_festivo.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(holidaysCsvBytes(rows, kAttribution));
    // Closing writes out what QFile still buffers, before the other process opens the file.
    file.close();

    // Each field as JSON on a line of its own, so that line breaks inside
    // fields come back escaped.
    const QString script = QStringLiteral("import csv, json, sys\n"
                                          "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                          "    for record in csv.reader(f):\n"
                                          "        print(json.dumps(record))\n");
    // In the script, newline='' keeps Python from turning the CR LF inside the name into a plain
    // line feed, and utf-8-sig removes the mark, which would otherwise become part of the first
    // header field.
    QProcess process;
    // The arguments go as a list, so no shell has to quote the script. After -c, sys.argv[1] is
    // the file's path.
    process.start(python, {QStringLiteral("-c"), script, file.fileName()});
    ASSERT_TRUE(process.waitForFinished(20000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // json.dumps writes characters outside ASCII as escapes by default, so the result does not
    // depend on the encoding of Python's output. The empty piece after the last line feed is
    // dropped; a record cannot be lost this way, since even one without fields prints as [].
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QList<QStringList> expected{
        {"date", "name", "country", "subdivision", "source", "status", "licence"},
        {"2026-06-02", "Festa della Repubblica", "IT", "", "manual", "confirmed", ""},
        {"2026-08-15", QStringLiteral("Ferragosto, \"Assunta\"\r\nè festa"), "IT", "IT-25", "openHolidays", "proposed",
         kAttribution},
        {"2026-11-01", "", "IT", "", "nager", "rejected", ""},
    };
    // Must stop the test on a difference, because the loop indexes both lists with the same i.
    ASSERT_EQ(lines.size(), expected.size()) << lines.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QStringList fields;
        // A line that is not valid JSON gives an empty array here, so it shows up as a mismatch in
        // the comparison below.
        const QJsonArray array = QJsonDocument::fromJson(lines[i].toUtf8()).array();
        for (const QJsonValue &value : array) {
            fields.append(value.toString());
        }
        EXPECT_EQ(fields, expected[i]) << "record " << i;
    }
}

} // namespace
