// The report preview's view model over a local database with the report's
// rows: the language and country of the document; nothing built, printed or
// shared before every watched value delivered; the document built from the
// device's rows reads as the report built from the same rows; a badge added
// while the page is open builds once more, fifty movements of one burst
// build once; a build that ends after a newer one began is dropped; a
// failed build shows its error and the next change builds again; print and
// share take exactly the document shown.
#include "report_preview_world.h"

#include "../../../core/pdf/pdf_tools.h"
#include "../../../core/pdf/report_fixture.h"
#include "core/cloud/async_completion.h"
#include "core/i18n/app_dates.h"
#include "core/i18n/language_providers.h"
#include "core/pdf/intervention_report_pdf.h"
#include "l10n/generated/app_localizations.h"

#include "support/fake_document_printer.h"
#include "support/fake_file_picker.h"
#include "support/snack_bar_recorder.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <memory>

namespace {

// A PDF of `pages` pages whose first page reads `marker`.
QByteArray markedPdf(const QString &marker, int pages = 1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // The writer draws at its default 1200 dots per inch, so the text position (500, 500) below is
    // less than half an inch in from the top left of the printable area.
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            // QPdfWriter starts with its first page open, so a break is needed only between pages:
            // three pages take two calls, and a call at page 0 would leave a blank page in front.
            writer.newPage();
        }
        painter.drawText(QPointF(500, 500), marker);
    }
    // Ending the painter writes the rest of the PDF into the buffer. Without it the bytes would be
    // returned before the file's closing part is there.
    painter.end();
    return bytes;
}

// Counts the builds and passes them to the report PDF.
struct CountingBuilder {
    int calls = 0;
    // One entry per call, in call order, so last() is the input of the latest build and its lists
    // can be checked without parsing the PDF.
    QList<InterventionReportInput> inputs;

    // The returned function holds a pointer to this object, so a CountingBuilder has to outlive
    // the view model it is given to. The tests declare it before the preview, which is therefore
    // destroyed first.
    InterventionReportBuilder builder()
    {
        // This lambda is a plain function that returns the report's task, not a coroutine itself:
        // the call is counted as soon as the builder is invoked, even if the task is still
        // running. The input is copied into the list before it is moved on.
        return [this](InterventionReportInput input) -> QCoro::Task<QByteArray> {
            ++calls;
            inputs.append(input);
            return buildInterventionReportPdf(std::move(input));
        };
    }
};

// The tests share a database already filled with a three-page report. They change rows or settings
// and watch the view model react, with time taken from the fake clock.
class ReportPreviewScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        stored =
            storeReportRows(*world.database(), threePageReportInput(folder), OfficeScreenWorld::kCompany);
    }

    // Opens the page's view model on the stored rows. A client passed here replaces only the
    // object handed to the view model; the row in the database stays as stored. An empty builder
    // is passed on as it is, for tests that read the real report.
    std::unique_ptr<ReportPreviewScreenViewModel> open(InterventionReportBuilder builder = {},
                                                       std::optional<Client> client = std::nullopt)
    {
        return std::make_unique<ReportPreviewScreenViewModel>(
            *world.container, world.localizer, stored.intervention, stored.activities,
            client.value_or(stored.client), stored.companyName, nullptr, std::move(builder));
    }
    // Goes through runUntil with the fake clock, because changes are gathered over kCoalesceMs
    // before a build and a wait in real time alone does not move that clock.
    bool ready(ReportPreviewScreenViewModel &preview)
    {
        return runUntil(clock, [&] { return preview.state() == QStringLiteral("ready"); });
    }
    void setDeviceLocales(const QStringList &locales)
    {
        world.container->notifier(devicePreferredLocalesProvider).setState(locales);
    }
    // No value means that the user has made no choice, in which case the document's language is
    // expected to come from the device locales.
    void chooseLanguage(std::optional<AppLanguage> language)
    {
        world.container->notifier(languageControllerProvider).setState(LanguagePreference{language});
    }

    // Members are destroyed in reverse order, so the clock and the folder with the image files
    // outlive the container and database in `world`.
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    QTemporaryDir folder;
    OfficeScreenWorld world;
    // The rows as storeReportRows returned them; the tests take ids and expected counts from here.
    InterventionReportInput stored;
};

TEST_F(ReportPreviewScreenTest, TheLanguageAndCountryOfTheDocument)
{
    // The first three values are the settings of a case, the last two the expected result.
    // Language and country are settled separately: a client with "fr_CH" on a "de-AT" device gets
    // French from the client and AT from the device, and the CH is not used.
    const struct {
        const char *what;
        std::optional<QString> clientLanguage;
        std::optional<AppLanguage> chosen;
        QStringList locales;
        AppLanguage language;
        std::optional<QString> country;
    } cases[] = {
        {"the client's German under an Italian UI",
         QStringLiteral("de"),
         AppLanguage::italian,
         {"it-IT"},
         AppLanguage::german,
         QStringLiteral("IT")},
        {"a client code with a region",
         QStringLiteral("fr_CH"),
         AppLanguage::italian,
         {"de-AT"},
         AppLanguage::french,
         QStringLiteral("AT")},
        {"no language: the UI's",
         std::nullopt,
         AppLanguage::spanish,
         {"es-ES"},
         AppLanguage::spanish,
         QStringLiteral("ES")},
        {"an unknown language: the UI's",
         QStringLiteral("xx"),
         AppLanguage::dutch,
         {"nl-BE"},
         AppLanguage::dutch,
         QStringLiteral("BE")},
        {"no choice: the device's language",
         std::nullopt,
         std::nullopt,
         {"pl-PL"},
         AppLanguage::polish,
         QStringLiteral("PL")},
        {"a locale without a country",
         QStringLiteral("de"),
         AppLanguage::italian,
         {"de"},
         AppLanguage::german,
         std::nullopt},
        {"no locale at all",
         QStringLiteral("de"),
         AppLanguage::italian,
         {},
         AppLanguage::german,
         std::nullopt},
        {"a withdrawn country code",
         std::nullopt,
         AppLanguage::german,
         {"de-DD"},
         AppLanguage::german,
         QStringLiteral("DE")},
    };
    // The settings are in place before the view model opens, and each case gets a new one, so no
    // case sees values left from the previous one.
    for (const auto &c : cases) {
        chooseLanguage(c.chosen);
        setDeviceLocales(c.locales);
        Client client = stored.client;
        client.language = c.clientLanguage;
        const auto preview = open({}, client);
        // Waiting for the inputs is enough, since the case checks currentInput() and not a
        // finished document.
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview->inputsSettled(); })) << c.what;
        const InterventionReportInput input = preview->currentInput();
        EXPECT_EQ(input.language, c.language) << c.what;
        EXPECT_EQ(input.countryCode, c.country) << c.what;
    }
}

// Three settings compete here: an Italian UI, a German client and a device locale without a
// country. The date has to follow the client's language and not fall back to the UI's.
TEST_F(ReportPreviewScreenTest, ALocaleWithoutACountryDatesInTheLanguagesOwnFormat)
{
    chooseLanguage(AppLanguage::italian);
    setDeviceLocales({QStringLiteral("de")});
    Client client = stored.client;
    client.language = QStringLiteral("de");
    const auto preview = open({}, client);
    ASSERT_TRUE(ready(*preview));
    const QString german =
        AppDates::forDocument(QStringLiteral("de"), std::nullopt).date(*stored.intervention.completedAt);
    const QString italian =
        AppDates::forDocument(QStringLiteral("it"), std::nullopt).date(*stored.intervention.completedAt);
    // If both languages wrote this date alike, the two checks below would contradict each other,
    // so the test stops here instead.
    ASSERT_NE(german, italian);
    const QString text = pdftools::text(preview->documentBytes());
    EXPECT_TRUE(text.contains(german)) << german.toStdString();
    EXPECT_FALSE(text.contains(italian)) << italian.toStdString();
}

TEST_F(ReportPreviewScreenTest, BuiltOnceEveryValueDeliveredAndReadsAsTheReportOfTheSameRows)
{
    chooseLanguage(AppLanguage::italian);
    setDeviceLocales({QStringLiteral("it-IT")});
    FakeDocumentPrinter printer;
    FakeFilePicker picker;
    CountingBuilder counting;
    const auto preview = open(counting.builder());

    // Before the watched values arrive: nothing built, nothing to print.
    EXPECT_EQ(preview->state(), QStringLiteral("loading"));
    EXPECT_FALSE(preview->actionsEnabled());
    // Called on the view model directly, past the disabled buttons, to show that the methods
    // themselves refuse while there is no document.
    preview->print();
    preview->share();
    EXPECT_TRUE(printer.documentNames.isEmpty());
    EXPECT_TRUE(picker.saveRequests.isEmpty());

    ASSERT_TRUE(ready(*preview));
    EXPECT_EQ(counting.calls, 1) << "the first document waits for every value";
    EXPECT_TRUE(preview->actionsEnabled());
    EXPECT_EQ(preview->pageCount(), 3);
    EXPECT_EQ(pdftools::pageCount(preview->documentBytes()), 3);

    // The same text as the report built from the rows themselves (the
    // generation date is the fake clock's in both).
    InterventionReportInput expected = stored;
    // Language and country are filled in by hand with what the settings at the top of the test
    // lead to; the rest of the expected input is the stored rows.
    expected.language = AppLanguage::italian;
    expected.countryCode = QStringLiteral("IT");
    EXPECT_EQ(pdftools::text(preview->documentBytes()), pdftools::text(buildReport(expected)));
    // The text says nothing about pictures, so a logo, badge or signature left out would only show
    // in this count.
    EXPECT_EQ(pdftools::images(preview->documentBytes()).size(),
              pdftools::images(buildReport(expected)).size());
}

TEST_F(ReportPreviewScreenTest, ABadgeAddedBuildsOnceMoreAndAPullsBurstBuildsOnce)
{
    CountingBuilder counting;
    const auto preview = open(counting.builder());
    ASSERT_TRUE(ready(*preview));
    ASSERT_EQ(counting.calls, 1);
    // Taken from the first build's input, so the check after the insert does not depend on how
    // many badges the sample has.
    const int badgesBefore = counting.inputs.last().certifications.size();
    const int revisionBefore = preview->revision();

    CompanyCertification badge;
    badge.id = SyncId::next();
    badge.companyCode = OfficeScreenWorld::kCompany;
    badge.title = QStringLiteral("ISO 45001");
    badge.imagePlaceholder =
        writeFile(folder, QStringLiteral("badge3.png"), pngBytes(QSize(120, 120), Qt::blue));
    // The check for "newest first" needs this date to be later than those of the stored badges.
    badge.uploadedAt = QDateTime(QDate(2026, 3, 9), QTime(9, 0));
    awaitTask(world.database()->insert(badge));
    ASSERT_TRUE(runUntil(clock, [&] { return preview->revision() > revisionBefore; }));
    // A surplus build can't be waited for, so it is given every chance to happen: real time lets
    // pending values arrive, ten coalescing periods on the fake clock let a timer expire, and more
    // real time lets a build run.
    QTest::qWait(300);
    clock.advanceMs(10 * ReportPreviewScreenViewModel::kCoalesceMs);
    QTest::qWait(300);
    EXPECT_EQ(counting.calls, 2) << "one build for the new badge";
    EXPECT_EQ(counting.inputs.last().certifications.size(), badgesBefore + 1);
    EXPECT_EQ(counting.inputs.last().certifications.first().id, badge.id) << "newest first";

    // A pull's burst: fifty movements in one write, then a station in
    // another, 50 ms later.
    QList<WarehouseMovement> movements;
    for (int i = 0; i < 50; ++i) {
        movements.append(WarehouseMovement{.id = SyncId::next(),
                                           .interventionId = stored.intervention.id,
                                           .companyCode = OfficeScreenWorld::kCompany,
                                           .articleCode = QStringLiteral("RAT"),
                                           .quantity = 0.1,
                                           .reason = QStringLiteral("Scarico: intervento"),
                                           .occurredAt = clock.now()});
    }
    const std::function<void(Batch &)> pulled = [&](Batch &batch) { batch.insertAll(movements); };
    awaitTask(world.database()->batch(pulled));
    QTest::qWait(50);
    // The station follows 50 ms of fake time after the movements. The count of three builds at the
    // end holds only if both writes are gathered into the same one.
    clock.advanceMs(50);
    awaitTask(
        world.database()->insert(InterventionStation{.id = SyncId::next(),
                                                     .interventionId = stored.intervention.id,
                                                     .activityType = TechnicianActivityType::monitoraggio,
                                                     .stationCode = QStringLiteral("T9"),
                                                     .label = QStringLiteral("Trappola 9"),
                                                     .verified = true}));
    // The watches' new values arrive before the clock moves on.
    QTest::qWait(100);
    // The condition is "at least 3", so a burst that builds too often also ends the wait and is
    // then reported by the exact count below.
    ASSERT_TRUE(runUntil(clock, [&] { return counting.calls >= 3 && !preview->rebuilding(); }))
        << counting.calls << " builds";
    QTest::qWait(300);
    clock.advanceMs(10 * ReportPreviewScreenViewModel::kCoalesceMs);
    QTest::qWait(300);
    EXPECT_EQ(counting.calls, 3) << "one build for the whole burst";
    // The single build must hold both writes: the 50 movements and, in the next check, the station
    // that came later.
    EXPECT_EQ(counting.inputs.last().movements.size(), stored.movements.size() + 50);
    EXPECT_EQ(counting.inputs.last().stations.size(), stored.stations.size() + 1);
}

TEST_F(ReportPreviewScreenTest, ABuildThatEndsAfterANewerOneBeganIsDropped)
{
    // The first build waits until released; later ones answer at once.
    const auto release = std::make_shared<AsyncCompletion>();
    int calls = 0;
    // The captures belong to the lambda object and not to the coroutine's frame, so the function
    // object must still exist when the suspended first build resumes. The test releases it while
    // the preview is open.
    const InterventionReportBuilder builder = [&calls,
                                               release](InterventionReportInput) -> QCoro::Task<QByteArray> {
        const int call = ++calls;
        if (call == 1) {
            co_await release->wait();
            co_return markedPdf(QStringLiteral("older"));
        }
        co_return markedPdf(QStringLiteral("newer"));
    };
    const auto preview = open(builder);
    // The insert must come after the first build has begun; earlier, both changes could end up in
    // one build and nothing would be outdated.
    ASSERT_TRUE(runUntil(clock, [&] { return calls == 1; }));

    awaitTask(world.database()->insert(WarehouseMovement{.id = SyncId::next(),
                                                         .interventionId = stored.intervention.id,
                                                         .companyCode = OfficeScreenWorld::kCompany,
                                                         .articleCode = QStringLiteral("RAT"),
                                                         .quantity = 1,
                                                         .reason = QStringLiteral("Scarico: intervento"),
                                                         .occurredAt = clock.now()}));
    // The first build is still held back, so only the second one can bring the state to ready.
    ASSERT_TRUE(ready(*preview));
    EXPECT_TRUE(pdftools::text(preview->documentBytes()).contains(QStringLiteral("newer")));
    const int revision = preview->revision();

    release->finish();
    // Real time for the released build to finish and reach the view model; without it the checks
    // below would pass before anything could go wrong.
    QTest::qWait(500);
    EXPECT_TRUE(pdftools::text(preview->documentBytes()).contains(QStringLiteral("newer")))
        << "the older document never comes back";
    // An unchanged revision also rules out that the older document was shown briefly or the newer
    // one set again.
    EXPECT_EQ(preview->revision(), revision);
}

TEST_F(ReportPreviewScreenTest, AFailedBuildShowsItsErrorAndTheNextChangeBuildsAgain)
{
    int calls = 0;
    const InterventionReportBuilder builder = [&calls](InterventionReportInput) -> QCoro::Task<QByteArray> {
        // The co_return below makes this a coroutine, so the exception is kept in the task and
        // reaches the view model when it awaits the result, not at the call.
        if (++calls == 1) {
            throw InterventionReportPdfError("disk full");
        }
        co_return markedPdf(QStringLiteral("again"));
    };
    const auto preview = open(builder);
    ASSERT_TRUE(runUntil(clock, [&] { return preview->state() == QStringLiteral("error"); }));
    EXPECT_TRUE(preview->errorText().contains(QStringLiteral("disk full")));
    EXPECT_FALSE(preview->actionsEnabled());

    CompanyCertification badge;
    badge.id = SyncId::next();
    badge.companyCode = OfficeScreenWorld::kCompany;
    badge.title = QStringLiteral("ISO");
    // No image is needed, as this builder ignores its input; the new row serves only as a change
    // that the view model watches.
    badge.imagePlaceholder = QString();
    badge.uploadedAt = clock.now();
    awaitTask(world.database()->insert(badge));
    ASSERT_TRUE(ready(*preview));
    EXPECT_TRUE(preview->errorText().isEmpty());
    EXPECT_TRUE(preview->actionsEnabled());
}

TEST_F(ReportPreviewScreenTest, PrintAndShareTakeTheDocumentShown)
{
    QTemporaryDir out;
    FakeDocumentPrinter printer;
    FakeFilePicker picker;
    const auto preview = open([](InterventionReportInput) -> QCoro::Task<QByteArray> {
        co_return markedPdf(QStringLiteral("shown"), 3);
    });
    ASSERT_TRUE(ready(*preview));
    const QString name = QStringLiteral("report_intervento_%1.pdf").arg(stored.intervention.id);
    EXPECT_EQ(preview->fileName(), name) << "named after the intervention, not the client";

    printer.outputFiles = {out.filePath(QStringLiteral("printed.pdf"))};
    preview->print();
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->actionsEnabled(); }));
    EXPECT_EQ(printer.documentNames, QStringList{name});
    QFile printed(out.filePath(QStringLiteral("printed.pdf")));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray printedBytes = printed.readAll();
    // The print is compared by page count only, while the shared file further down must match the
    // shown document byte for byte.
    EXPECT_EQ(pdftools::pageCount(printedBytes), 3);

    // Created after printing, so the messages counted below come from the three shares alone.
    SnackBarRecorder recorder;
    const QStringList &snacks = recorder.texts;
    // One answer for each share, in order: a folder to save in, a cancelled dialog and a failed
    // write.
    picker.saveAnswers = {out.path(), FakeFilePicker::Cancel{},
                          FakeFilePicker::Fail{QStringLiteral("read-only")}};
    for (int i = 0; i < 3; ++i) {
        preview->share();
        // The actions are off while a share runs, so the next one has to wait until they are back
        // or it would be refused.
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview->actionsEnabled(); }));
    }
    ASSERT_EQ(picker.saveRequests.size(), 3);
    EXPECT_EQ(picker.saveRequests.first().fileName, name);
    QFile saved(out.filePath(name));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), preview->documentBytes());
    const AppLocalizations &texts = world.localizer.catalogue();
    // Three shares give two messages: the saved path first, the failure last, and nothing for the
    // cancel between them.
    ASSERT_EQ(snacks.size(), 2) << "a cancel shows nothing";
    EXPECT_EQ(snacks.first(), texts.reportPreviewSaved(out.filePath(name)));
    EXPECT_TRUE(snacks.last().contains(QStringLiteral("read-only")));
}

} // namespace
