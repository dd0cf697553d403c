// Speed of the intervention report PDF against a bare floor, in one run:
//   first  the first build of the process (the fonts load, caches are cold);
//   warm   the median of --runs further builds of the same three-page report;
//   floor  the same texts and images drawn at fixed places by bare QPainter
//          calls on a QPdfWriter of the same resolution (no layout, no
//          pagination), median of --runs.
// The goal: warm well under 150 ms and within 2x the floor.
//
//   report_pdf_benchmark [--runs 15]
//
// Not a test: it asserts nothing and is not run by ctest.
#include "core/i18n/labels.h"
#include "core/pdf/intervention_report_pdf.h"
#include "core/pdf/intervention_report_rules.h"
#include "core/pdf/pdf_images.h"
#include "core/utils/local_image_bytes.h"
#include "l10n/generated/app_localizations.h"
#include "report_fixture.h"
#include "support/task_driver.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Blocks until the coroutine has finished, so main can time a build as one plain call. An error
// kept by the task is thrown again here, and the value is moved out only once no error is found.
template <typename T> T wait(QCoro::Task<T> task)
{
    const auto outcome = task_driver::start(std::move(task));
    task_driver::runUntilDone(*outcome, 60000);
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    return std::move(*outcome->value);
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values: of four, the third smallest. The list must not be empty, which main ensures
// by keeping runs at 1 or more.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Every text the report shows for this input, in the order of the report.
QStringList reportTexts(const InterventionReportInput &input, const AppLocalizations &texts)
{
    // The dates are fixed text, not taken from the input. Order and count matter, because
    // drawFloor splits this list over its pages by index; a missing note still takes an entry, as
    // an empty string.
    QStringList all{reportContactLine(input.branding),
                    QStringLiteral("Vantoro"),
                    texts.pdfGeneratedOn("06/03/2026"),
                    texts.interventionReportTitle(),
                    texts.pdfInterventionNumber(input.intervention.id),
                    texts.pdfClient() + ": " + input.client.name,
                    texts.pdfAddress() + ": " + input.client.address.value_or("-"),
                    texts.pdfInterventionDate() + ": 05/03/2026",
                    texts.pdfTechnician() + ": " + input.intervention.assignedTechnician.value_or("-"),
                    texts.pdfActivitiesDone()};
    for (const InterventionActivity &activity : reportActivitiesInOrder(input.activities)) {
        all << activityTypeLabel(texts, activity.activityType)
            << (activity.completed ? texts.pdfDone() : texts.pdfNotDone())
            << activity.note.value_or(QString());
        for (const InterventionStation &station : reportStationsOf(activity.activityType, input.stations)) {
            all << reportStationLine(texts, station);
        }
        all << reportProductTexts(reportMovementsOf(activity.activityType, input.movements),
                                  input.articlesByCode);
    }
    for (const InterventionCustomActivity &activity : reportCustomActivitiesInOrder(input.customActivities)) {
        all << activity.name << (activity.completed ? texts.pdfDone() : texts.pdfNotDone());
        // Products of a custom activity are found by its name, where the loop above goes by
        // activity type.
        all << reportProductTexts(reportMovementsOfCustom(activity.name, input.movements),
                                  input.articlesByCode);
    }
    all << texts.interventionTechnicianNotes() << input.intervention.technicianNotes.value_or(QString())
        << texts.interventionTechnicianSignature() << texts.interventionClientSignature();
    return all;
}

// The floor: the same texts, fonts and images at fixed places over three
// pages, each text one drawText call (long ones wrapped by QPainter).
QByteArray drawFloor(const InterventionReportInput &input, const PdfFontTheme &fonts)
{
    const auto texts = localizationsFor(input.language);
    const QStringList lines = reportTexts(input, *texts);
    // Images are decoded inside the timed call, so the floor pays for decoding on every run. The
    // input must have branding, and the logo, signatures and badges must all decode, as the
    // results are dereferenced directly.
    const QImage logo =
        decodeDocumentImage(*decodeLocalImageBytes(input.branding->logoPlaceholder), {160, 44});
    const QImage technician =
        decodeDocumentImage(*decodeLocalImageBytes(input.intervention.technicianSignaturePath), {252, 68});
    const QImage client =
        decodeDocumentImage(*decodeLocalImageBytes(input.intervention.clientSignaturePath), {252, 68});
    QList<QImage> badges;
    for (const CompanyCertification &certification : input.certifications) {
        badges.append(decodeDocumentImage(*decodeLocalImageBytes(certification.imagePlaceholder), {30, 30}));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Zero margins put the origin at the paper's edge. Resolution, size and margins are set before
    // the painter starts, so that they already hold for page one.
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    // Places below are in points, and k turns them into device units: 1200 / 72 is about 16.67, so
    // the 36-point side margin is 600 units.
    const qreal k = 1200 / 72.0;
    // Rounds up so that no line is lost: 40 lines give 42 / 3 = 14 a page, drawn as 14, 14 and 12.
    // Rounding down to 13 would drop the last one.
    const int perPage = int(lines.size() + 2) / 3;
    for (int page = 0; page < 3; ++page) {
        if (page > 0) {
            writer.newPage();
        }
        painter.save();
        if (page == 0) {
            painter.drawImage(QRectF(36 * k, 36 * k, 160 * k, 44 * k), logo);
        }
        // Page one starts lower to clear the logo, which ends at 36 + 44 = 80 points.
        qreal y = page == 0 ? 120 : 40;
        for (int i = page * perPage; i < std::min(int(lines.size()), (page + 1) * perPage); ++i) {
            // Binding the font to the writer makes its point size resolve at the writer's
            // resolution instead of the screen's.
            painter.setFont(QFont(fonts.font(i % 3 == 0 ? 10.5 : 9, i % 3 == 0), &writer));
            const QRectF box(36 * k, y * k, 523 * k, 60 * k);
            QRectF used;
            painter.drawText(box, Qt::TextWordWrap, lines[i], &used);
            // The used height comes back in device units, so it is divided by k before the 4-point
            // gap is added: 200 units move y by 12 + 4 = 16 points.
            y += used.height() / k + 4;
        }
        if (page == 2) {
            painter.drawImage(QRectF(36 * k, 650 * k, 250 * k, 68 * k), technician);
            painter.drawImage(QRectF(306 * k, 650 * k, 250 * k, 68 * k), client);
        }
        for (int b = 0; b < badges.size(); ++b) {
            painter.drawImage(QRectF((36 + 40 * b) * k, 740 * k, 30 * k, 30 * k), badges[b]);
        }
        painter.setFont(QFont(fonts.font(7, false), &writer));
        painter.drawText(QPointF(36 * k, 790 * k), texts->pdfPageOf(page + 1, 3));
        painter.restore();
    }
    // Ending the painter writes the rest of the PDF into the buffer, so it must happen before
    // bytes is returned.
    painter.end();
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    // Must run before QGuiApplication is built, which picks its platform then. A value already set
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    int runs = 15;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs") {
            // Text that is no number, zero or a negative count becomes 1. A trailing --runs
            // without a value leaves the default.
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
        }
    }
    QTemporaryDir dir;
    const InterventionReportInput input = threePageReportInput(dir);

    QElapsedTimer timer;
    timer.start();
    // Has to stay the first build, and ahead of the PdfFonts call below, or the cold figure would
    // no longer include loading the fonts.
    const QByteArray first = wait(buildInterventionReportPdf(input));
    const double firstMs = timer.nsecsElapsed() / 1e6;

    std::vector<double> warm;
    for (int i = 0; i < runs; ++i) {
        timer.restart();
        wait(buildInterventionReportPdf(input));
        warm.push_back(timer.nsecsElapsed() / 1e6);
    }
    // Fetched outside the timer, so the floor does not count it.
    const PdfFontTheme fonts = wait(PdfFonts::theme());
    std::vector<double> floor;
    QByteArray floorBytes;
    for (int i = 0; i < runs; ++i) {
        timer.restart();
        floorBytes = drawFloor(input, fonts);
        floor.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double warmMs = median(warm);
    const double floorMs = median(floor);
    std::printf("report (three pages, %lld bytes), floor %lld bytes, %d runs\n",
                static_cast<long long>(first.size()), static_cast<long long>(floorBytes.size()), runs);
    std::printf("  first build  %8.1f ms\n", firstMs);
    std::printf("  warm build   %8.1f ms  (median)\n", warmMs);
    std::printf("  floor        %8.1f ms  (median)\n", floorMs);
    std::printf("  warm / floor %8.2f x\n", warmMs / floorMs);
    return 0;
}
