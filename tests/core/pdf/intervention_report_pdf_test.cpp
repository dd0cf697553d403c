// The intervention report read back with the poppler tools: page format,
// fonts, images, the text in reading order, the content rules on the
// extracted text, pagination and the nine languages.
#include "core/pdf/intervention_report_pdf.h"

#include "core/i18n/labels.h"
#include "core/pdf/pdf_fonts.h"
#include "l10n/generated/app_localizations.h"
#include "pdf_tools.h"
#include "report_fixture.h"
#include "shared/models/technician_activity_type_x.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace {

using T = TechnicianActivityType;

// The positions of the fragments in the text, each searched after the one before.
void expectInOrder(const QString &text, const QStringList &fragments)
{
    // Each search begins behind the previous match, so a fragment listed twice needs two
    // occurrences in the text.
    qsizetype from = 0;
    for (const QString &fragment : fragments) {
        const qsizetype at = text.indexOf(fragment, from);
        // A fatal check in a helper leaves the helper only; the calling test carries on with its
        // next statement. The whole text goes into the message because the position alone would
        // not explain a wrong order.
        ASSERT_GE(at, 0) << "missing or out of order: " << fragment.toStdString() << "\n"
                         << text.toStdString();
        from = at + fragment.size();
    }
}

// The text with line breaks as blanks, so a wrapped line still matches.
QString flat(const QString &text)
{
    // Runs of blanks shrink to one and the ends are trimmed, so fragments compared with this text
    // must be written with single spaces.
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// Each test gets a fresh fixture, so it may change the input freely. The folder is declared before
// the input because members are initialised in that order and the sample input is built with it.
class InterventionReportPdf : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The day differs from the completion day (05/03) and the scheduled day (04/03), so a report
    // that mixes up its three dates shows it.
    FakeClock clock{QDateTime(QDate(2026, 3, 6), QTime(8, 15))};
    InterventionReportInput input = sampleReportInput(dir);
};

TEST_F(InterventionReportPdf, IsA4WithOnlyTheTwoNotoFacesAndItsImages)
{
    const QByteArray pdf = buildReport(input);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdftools::pageSize(pdf).contains(QLatin1String("(A4)")))
        << pdftools::pageSize(pdf).toStdString();

    // An embedded subset carries a tag before its name, as in ABCDEF+NotoSans-Bold. The part after
    // the plus sign is collected in a set, so several subsets of one face count once.
    QSet<QString> faces;
    for (const pdftools::Font &font : pdftools::fonts(pdf)) {
        faces.insert(font.name.section(QLatin1Char('+'), 1));
        EXPECT_TRUE(font.embedded && font.subset) << font.name.toStdString();
        EXPECT_TRUE(font.name.contains(QLatin1Char('+'))) << font.name.toStdString();
    }
    EXPECT_EQ(faces, (QSet<QString>{"NotoSans-Regular", "NotoSans-Bold"}));
    // The tags were added after writing: every table entry still points at its object.
    EXPECT_TRUE(pdftools::crossReferencesHold(pdf));

    // Logo 400 x 110, signatures 600 x 200, two badges of 120 on every page.
    const QList<pdftools::Image> images = pdftools::images(pdf);
    const int pages = pdftools::pageCount(pdf);
    // Page 0 stands for the whole document; other values count on that page alone.
    auto count = [&](int page, int width, int height) {
        return std::count_if(images.begin(), images.end(), [&](const pdftools::Image &i) {
            return (page == 0 || i.page == page) && i.width == width && i.height == height;
        });
    };
    // The two logo checks belong together: one on page 1 and one in total means that no later page
    // repeats it.
    EXPECT_EQ(count(1, 400, 110), 1);
    EXPECT_EQ(count(0, 400, 110), 1);
    // Signatures are counted over the whole document because the page they land on depends on the
    // length of the content.
    EXPECT_EQ(count(0, 600, 200), 2);
    for (int page = 1; page <= pages; ++page) {
        EXPECT_EQ(count(page, 120, 120), 2) << "page " << page;
    }
}

TEST_F(InterventionReportPdf, TextReadsInOrder)
{
    const auto texts = localizationsFor(AppLanguage::italian);
    const QByteArray pdf = buildReport(input);
    const int pages = pdftools::pageCount(pdf);
    QStringList order{QStringLiteral("Via Roma 1, Milano · +39 02 123456"),
                      QStringLiteral("Rapporto d'intervento"),
                      QStringLiteral("Intervento #4815162342"),
                      QStringLiteral("Cliente: Ristorante Da Mario"),
                      QStringLiteral("Indirizzo: Corso Como 5, Milano"),
                      QStringLiteral("Attività svolte")};
    // The cast relies on the enumerators following the printed numbering: value 0 is the title
    // numbered 1, value 9 the one numbered 10.
    for (int i = 0; i < 10; ++i) {
        order.append(QStringLiteral("%1. %2").arg(i + 1).arg(activityTypeLabel(*texts, static_cast<T>(i))));
    }
    order << QStringLiteral("alpha") << QStringLiteral("Beta") << QStringLiteral("Note del Tecnico")
          << QStringLiteral("Nessuna criticità rilevata.") << QStringLiteral("Firma Tecnico");
    // Both placeholders are %1 and take the same number, which gives the footer of the last page,
    // such as "Pagina 2 di 2" for two pages. Footers of earlier pages would come before the
    // signatures and break the order.
    const QStringList footer{QStringLiteral("Servizio certificato HACCP"),
                             QStringLiteral("Pagina %1 di %1").arg(pages)};
    // A reader's reading order: the main column; the signature row's right
    // column may come after the last footer.
    expectInOrder(flat(pdftools::text(pdf)), order + footer);
    // The drawing order: every row's cells left to right.
    expectInOrder(flat(pdftools::drawnText(pdf)), QStringList(order)
                                                      << QStringLiteral("Firma Cliente") << footer);
    // These fragments stand beside other columns, where the extraction order is not fixed, so only
    // their presence is checked.
    const QString text = flat(pdftools::text(pdf));
    for (const char *fragment :
         {"Vantoro", "Report generato in data 06/03/2026", "Data intervento: 05/03/2026",
          "Tecnico: Luca Bianchi", "Eseguita", "Non eseguita", "Firma Cliente"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(fragment))) << fragment;
    }
}

TEST_F(InterventionReportPdf, ContentRulesOnTheExtractedText)
{
    // Each case names one edit to the sample input, the fragments that must then appear and those
    // that must not.
    struct Case {
        const char *name;
        std::function<void(InterventionReportInput &)> change;
        QStringList present;
        QStringList absent;
    };
    // The path points into the test's own folder, where no such file is written, so loading it
    // must fail.
    const QString missing = dir.filePath(QStringLiteral("no-such-file.png"));
    const QList<Case> cases{
        {"empty display name: registry name in the box",
         [](auto &in) {
             // Name and logo are removed together: with a logo in place the box would hold the
             // picture, and no name would have to stand in for it.
             in.branding->displayName = QString();
             in.branding->logoPlaceholder.reset();
         },
         {"DISINFESTAZIONI ROSSI SRL"},
         {"Rossi Pest Control", "LOGO DITTA"}},
        {"no branding, no registry name: placeholder, no contact line",
         [](auto &in) {
             in.branding.reset();
             // The registry name is the next fallback after the branding, so it must go as well
             // before the placeholder text can appear.
             in.companyName.clear();
         },
         {"LOGO DITTA"},
         {"Via Roma", "Servizio certificato"}},
        {"phone alone, empty address skipped",
         [](auto &in) { in.branding->address = QString(); },
         {"+39 02 123456"},
         {"· +39", "Via Roma"}},
        {"dated by the scheduled day without completion",
         [](auto &in) { in.intervention.completedAt.reset(); },
         {"Data intervento: 04/03/2026"},
         {}},
        {"no date, no technician, no address: dashes",
         [](auto &in) {
             // The completion day is used first and the scheduled day second; both must be cleared
             // to reach the dash.
             in.intervention.completedAt.reset();
             in.intervention.scheduledAt.reset();
             in.intervention.assignedTechnician.reset();
             in.client.address.reset();
         },
         {"Data intervento: -", "Tecnico: -", "Indirizzo: -"},
         {}},
        {"stations of rodent control and monitoring only",
         [](auto &) {},
         {"- Esca 1 - Verificata", "- Esca 2 - Verificata", "- Trappola 7 - Verificata"},
         {"Lampada 3"}},
        {"sums per article: 1.5 + 2.5 is 4", [](auto &) {}, {"- Esca ratticida - 4 kg"}, {"4.00"}},
        {"sums per article: 1.25 + 1 is 2.25",
         [](auto &in) {
             // The first two movements share an article and are printed as one sum. The sample's
             // sum of 4 must appear without decimals, while 2.25 must keep both of its own.
             in.movements[0].quantity = 1.25;
             in.movements[1].quantity = 1;
         },
         {"- Esca ratticida - 2.25 kg"},
         {}},
        {"unknown article code: the code, no unit", [](auto &) {}, {"- GEL-X - 0.75"}, {"GEL-X - 0.75 kg"}},
        {"client signature as data address, technician's file missing",
         [&](auto &in) { in.intervention.technicianSignaturePath = missing; },
         {"Non firmato"},
         {}},
    };
    for (const Case &c : cases) {
        // Every case edits its own copy, so no change leaks into the next case or into the checks
        // after the loop.
        InterventionReportInput changed = input;
        c.change(changed);
        const QString text = flat(pdftools::text(buildReport(changed)));
        for (const QString &fragment : c.present) {
            EXPECT_TRUE(text.contains(fragment)) << c.name << ": missing " << fragment.toStdString();
        }
        for (const QString &fragment : c.absent) {
            EXPECT_FALSE(text.contains(fragment)) << c.name << ": unexpected " << fragment.toStdString();
        }
    }
    // Both signatures present: nothing unsigned; one missing file: once.
    EXPECT_FALSE(pdftools::text(buildReport(input)).contains(QLatin1String("Non firmato")));
    // An exact count of one shows that the missing technician's file leaves the client's signature
    // untouched.
    InterventionReportInput oneMissing = input;
    oneMissing.intervention.technicianSignaturePath = missing;
    EXPECT_EQ(pdftools::text(buildReport(oneMissing)).count(QLatin1String("Non firmato")), 1);
}

TEST_F(InterventionReportPdf, ReasonPrefixesPickTheirActivityOnly)
{
    // "Monitoraggio Insetti Striscianti: S1" starts with the prefix of 7, not of 6.
    WarehouseMovement crawling;
    // The article code is new to the input, so each place where it appears in the text comes from
    // this movement.
    crawling.articleCode = QStringLiteral("GEL-C");
    crawling.quantity = 1;
    crawling.reason =
        TechnicianActivityTypeX::stationReasonPrefix(T::monitoraggioStriscianti) + QStringLiteral("S1");
    input.movements.append(crawling);
    const auto texts = localizationsFor(AppLanguage::italian);
    const QString text = flat(pdftools::text(buildReport(input)));
    // Builds a heading as the report prints it, number and label, to mark where an activity's
    // section begins.
    const auto title = [&](T type) {
        return QStringLiteral("%1. %2")
            .arg(TechnicianActivityTypeX::number(type))
            .arg(activityTypeLabel(*texts, type));
    };
    // One occurrence rules out that the movement is listed under two activities. The order check
    // that follows then places this single line behind the heading of its own activity and before
    // a later one.
    EXPECT_EQ(text.count(QLatin1String("GEL-C - 1")), 1);
    expectInOrder(text, {title(T::monitoraggioStriscianti), QStringLiteral("GEL-C - 1"),
                         title(T::monitoraggioVolanti)});
    // Station discharge and activity discharge both count for activity 1.
    expectInOrder(text,
                  {title(T::derattizzazione), QStringLiteral("Esca ratticida - 4 kg"), title(T::adulticida)});
}

TEST_F(InterventionReportPdf, PagesAreNumberedAndTheLetterheadStandsOnPageOne)
{
    const QStringList pages = pdftools::pageTexts(buildReport(threePageReportInput(dir)));
    // Fatal, because the loop below indexes three pages.
    ASSERT_EQ(pages.size(), 3);
    for (int page = 1; page <= 3; ++page) {
        const QString text = flat(pages[page - 1]);
        EXPECT_TRUE(text.contains(QStringLiteral("Pagina %1 di 3").arg(page))) << text.toStdString();
        // Comparing with the page number checks both directions at once: the letterhead must be on
        // page 1 and must be missing from pages 2 and 3.
        EXPECT_EQ(text.contains(QLatin1String("Vantoro")), page == 1);
        EXPECT_EQ(text.contains(QLatin1String("Via Roma 1, Milano")), page == 1);
        EXPECT_TRUE(text.contains(QLatin1String("Servizio certificato HACCP")));
    }
}

TEST_F(InterventionReportPdf, BlocksTallerThanAPageSplitBetweenLinesWithNothingLost)
{
    // Every line carries its own number, padded to three digits (Riga 001 to Riga 400), so that a
    // lost, repeated or displaced line can be told from the text alone.
    QStringList note;
    for (int i = 1; i <= 400; ++i) {
        note.append(QStringLiteral("Riga %1").arg(i, 3, 10, QLatin1Char('0')));
    }
    input.intervention.technicianNotes = note.join(QLatin1Char('\n'));
    for (int i = 1; i <= 300; ++i) {
        // The stations go through the activity's list rather than the notes, so a second kind of
        // block has to split across pages too.
        InterventionStation station;
        station.activityType = T::derattizzazione;
        station.label = QStringLiteral("Postazione %1").arg(i, 3, 10, QLatin1Char('0'));
        input.stations.append(station);
    }
    // A word wider than its box wraps inside it.
    const QString longWord = QString(300, QLatin1Char('x')) + QStringLiteral("FINE");
    input.activities.last().note = longWord;

    const QByteArray pdf = buildReport(input);
    pdftools::keep(pdf, QStringLiteral("report_long_blocks"));
    const QStringList pages = pdftools::pageTexts(pdf);
    EXPECT_GT(pages.size(), 8);
    const QString text = pages.join(QLatin1Char('\n'));
    for (const auto &[pattern, total] : {std::pair{QStringLiteral("Riga (\\d{3})"), 400},
                                         std::pair{QStringLiteral("Postazione (\\d{3})"), 300}}) {
        // The numbers are collected in reading order over all pages. Equality with 1 to the total
        // therefore catches gaps, duplicates and swapped lines at a page break, which a mere count
        // would miss.
        QList<int> numbers;
        auto matches = QRegularExpression(pattern).globalMatch(text);
        while (matches.hasNext()) {
            numbers.append(matches.next().captured(1).toInt());
        }
        QList<int> expected;
        for (int i = 1; i <= total; ++i) {
            expected.append(i);
        }
        EXPECT_EQ(numbers, expected) << pattern.toStdString();
    }
    // The extracted text has a line break wherever the long word was wrapped; without whitespace
    // its pieces join up again. Page texts are joined as well, so a footer would fall between the
    // pieces if a page break split the word.
    QString compact = text;
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(compact.contains(longWord));
    for (int page = 1; page <= pages.size(); ++page) {
        EXPECT_TRUE(pages[page - 1].contains(QStringLiteral("Pagina %1 di %2").arg(page).arg(pages.size())));
    }
}

TEST_F(InterventionReportPdf, UndecodableImagesFallBack)
{
    // The bytes can be read but not decoded, unlike the missing file of the content rules. They go
    // in by both routes, as files and as a data address.
    const QByteArray junk("this is no image at all");
    input.branding->logoPlaceholder = writeFile(dir, QStringLiteral("logo.png"), junk);
    input.intervention.technicianSignaturePath = writeFile(dir, QStringLiteral("tech.png"), junk);
    input.intervention.clientSignaturePath = dataUri(junk);
    input.certifications[0].imagePlaceholder = writeFile(dir, QStringLiteral("badge1.png"), junk);

    // A message handler is a plain function pointer, so the lambda cannot capture anything and the
    // list has to be static. It is cleared because a static list would keep its entries if the
    // test ran again in the same process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { logged.append(message); });
    const QByteArray pdf = buildReport(input);
    // The previous handler comes back right after the build, so the list holds messages from the
    // report and not from the poppler tools used below.
    qInstallMessageHandler(previous);

    const QString text = flat(pdftools::text(pdf));
    // Without a usable logo the box shows the display name in capitals.
    EXPECT_TRUE(text.contains(QLatin1String("ROSSI PEST CONTROL")));
    EXPECT_EQ(text.count(QLatin1String("Non firmato")), 2);
    // Only the second badge, once on every page.
    const QList<pdftools::Image> images = pdftools::images(pdf);
    // With logo, signatures and first badge gone, one picture per page is left. The check is fatal
    // because the page numbers are compared entry by entry.
    ASSERT_EQ(images.size(), pdftools::pageCount(pdf));
    for (int page = 1; page <= images.size(); ++page) {
        EXPECT_EQ(images[page - 1].page, page);
        EXPECT_EQ(images[page - 1].width, 120);
    }
    // Four images were spoilt: the logo, two signatures and one badge. Each is reported once, and
    // the badge not again for every page whose footer it belongs to.
    EXPECT_EQ(logged.filter(QStringLiteral("[Rapporto PDF]")).size(), 4) << logged.join('\n').toStdString();
}

TEST_F(InterventionReportPdf, HugeImagesAreReducedToPrintSize)
{
    // The logo keeps the proportions of the sample's 400 x 110 and the signature those of 600 x
    // 200, so only the pixel count differs from the normal case.
    input.branding->logoPlaceholder =
        writeFile(dir, QStringLiteral("big.jpg"), jpegBytes(QSize(6000, 1650), Qt::darkBlue));
    input.intervention.clientSignaturePath = dataUri(pngBytes(QSize(6000, 2000), Qt::white));
    const QByteArray pdf = buildReport(input);
    for (const pdftools::Image &image : pdftools::images(pdf)) {
        // The limit applies to every picture in the file, whichever of the two routes it came by.
        EXPECT_LE(image.width, 1100) << image.width;
    }
    EXPECT_LT(pdf.size(), 1'500'000);
}

TEST_F(InterventionReportPdf, EveryLanguageWithItsOwnLettersAndGlyphs)
{
    // Read from the report's own font assets, so the glyph check below judges the faces that the
    // report embeds.
    QFile regularFile(QString::fromLatin1(PdfFonts::regularAsset));
    QFile boldFile(QString::fromLatin1(PdfFonts::boldAsset));
    ASSERT_TRUE(regularFile.open(QIODevice::ReadOnly) && boldFile.open(QIODevice::ReadOnly));
    // The size does not matter here: which characters a font covers is the same at any size.
    const QRawFont regular(regularFile.readAll(), 10);
    const QRawFont bold(boldFile.readAll(), 10);

    // Polish and Romanian letters stand in the client's name, which is not translated, so they
    // must come out whole in every language and not just in their own.
    input.client.name = QStringLiteral("Zażółć gęślą jaźń – Țară șină ăâî");
    for (AppLanguage language : AppLanguage::values()) {
        input.language = language;
        const auto texts = localizationsFor(language);
        const QByteArray pdf = buildReport(input);
        const QString text = flat(pdftools::text(pdf));
        for (const QString &fragment : {texts->interventionReportTitle(), texts->pdfActivitiesDone(),
                                        texts->interventionClientSignature(),
                                        texts->pdfPageOf(1, pdftools::pageCount(pdf)), input.client.name}) {
            EXPECT_TRUE(text.contains(fragment))
                << language.code().toStdString() << ": " << fragment.toStdString();
        }
        // The loop sees UTF-16 units, and half of a surrogate pair is no character to look up.
        // Both faces must have each letter because the extracted text does not tell which of them
        // drew it.
        for (const QChar c : text) {
            if (!c.isSpace() && !c.isSurrogate()) {
                EXPECT_TRUE(regular.supportsCharacter(c) && bold.supportsCharacter(c))
                    << language.code().toStdString() << ": U+"
                    << QString::number(c.unicode(), 16).toStdString();
            }
        }
        // The language code in the name keeps one language's files from overwriting another's.
        const QString base = pdftools::keep(pdf, QStringLiteral("report_") + language.code());
        pdftools::renderPage(pdf, 1, 110, base);
    }
}

} // namespace
