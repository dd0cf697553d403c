// Assembling the report's blocks and rendering them.
#include "core/pdf/intervention_report_pdf.h"

#include "core/i18n/app_dates.h"
#include "core/i18n/labels.h"
#include "core/pdf/intervention_report_rules.h"
#include "core/pdf/pdf_images.h"
#include "core/pdf/pdf_layout.h"
#include "core/pdf/vantoro_logo.h"
#include "core/utils/local_image_bytes.h"
#include "l10n/generated/app_localizations.h"
#include "platform/clock.h"
#include "shared/models/technician_activity_type_x.h"

#include <QDebug>
#include <QThreadPool>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

namespace {

using namespace pdf;

// Turns the gathered rows of one intervention into PDF bytes. buildInterventionReportPdf() notes
// the time, waits for the fonts and hands the input to a worker thread, where renderOutcome() runs
// the whole build, image reading included. There body() lines up the blocks from letterhead to
// signatures, while footerParts() prepares once what footer() repeats on each page. ReportContext
// carries the input, texts, dates and time to the block functions. An exception on the worker
// comes back as a message in RenderOutcome and is thrown again in the coroutine.
const QColor kNavy(0x10, 0x23, 0x47);
const QColor kGrey757575(0x75, 0x75, 0x75);
const QColor kGrey9E9E9E(0x9E, 0x9E, 0x9E);
const QColor kGreyBDBDBD(0xBD, 0xBD, 0xBD);
const QColor kGreyE0E0E0(0xE0, 0xE0, 0xE0);
const QColor kGreyF5F5F5(0xF5, 0xF5, 0xF5);
const QColor kGrey616161(0x61, 0x61, 0x61);
const QColor kGreen(0x38, 0x8E, 0x3C);

// The largest boxes each kind of image is drawn in, in points.
const QSizeF kLogoBox(160, 44);
const QSizeF kBadgeBox(30, 30);
const QSizeF kSignatureBox(252, 68);

const QString kMissing = QStringLiteral("-");

// An image of the report, or a null image when it is absent: no source, a
// missing or unreadable file, or bytes that are no image (logged).
QImage reportImage(const std::optional<QString> &source, const QSizeF &box, const char *what)
{
    const std::optional<QByteArray> bytes = decodeLocalImageBytes(source);
    if (!bytes) {
        return {};
    }
    QImage image = decodeDocumentImage(*bytes, box);
    if (image.isNull()) {
        qWarning().noquote()
            << QStringLiteral("[Rapporto PDF] immagine non leggibile ignorata (%1)").arg(QLatin1String(what));
    }
    return image;
}

// An absent value and an empty one both read "-", so the address and technician lines keep
// something after their label.
QString orMissing(const std::optional<QString> &value)
{
    return value && !value->isEmpty() ? *value : kMissing;
}

// Holds references to the input and the texts, so it must not outlive
// renderInterventionReportPdf(), whose parameter and local they are.
struct ReportContext {
    const InterventionReportInput &input;
    const AppLocalizations &texts;
    const AppDates dates;
    const QDateTime generatedAt;
};

// Company on the left, product logo and generation date on the right. The company's name appears
// only in place of a logo that is absent or cannot be decoded.
BlockPtr letterhead(const ReportContext &report)
{
    const auto &input = report.input;
    const QString name = reportCompanyName(input.branding, input.companyName);
    const QImage logo =
        reportImage(input.branding ? input.branding->logoPlaceholder : std::nullopt, kLogoBox, "logo");
    std::vector<BlockPtr> company;
    if (!logo.isNull()) {
        company.push_back(image(logo, kLogoBox));
    } else {
        // The name is printed in capitals; when it is empty too, because neither branding nor
        // registry supplied one, the placeholder text takes its place.
        const QString boxText = name.isEmpty() ? report.texts.pdfCompanyLogoPlaceholder() : name.toUpper();
        company.push_back(box(text(boxText, {12, true, Qt::white}),
                              {QMarginsF(14, 10, 14, 10), 0, Qt::transparent, 8, kNavy, 0, Align::stretch}));
    }
    const QString contact = reportContactLine(input.branding);
    if (!contact.isEmpty()) {
        company.push_back(gap(4));
        company.push_back(text(contact, {7.5, false, kGrey757575}));
    }
    BlockPtr product = column(
        {
            box(buildVantoroLogo(), {QMarginsF(10, 6, 10, 6), 0, Qt::transparent, 6, kNavy, 0, Align::start}),
            gap(4),
            text(report.texts.pdfGeneratedOn(report.dates.date(report.generatedAt)), {8, false, kGrey757575}),
        },
        Align::end);
    return row({flexCell(column(std::move(company), Align::start)), contentCell(std::move(product))}, 12);
}

BlockPtr infoLine(const QString &label, const QString &value)
{
    return text({TextRun{label + QStringLiteral(": "), true, kNavy}, TextRun{value, false, std::nullopt}},
                {9.5, false, Qt::black});
}

BlockPtr infoGrid(const ReportContext &report)
{
    const Intervention &intervention = report.input.intervention;
    // The day of completion counts; an intervention not yet completed shows its scheduled day, and
    // one with neither shows "-".
    const std::optional<QDateTime> &day =
        intervention.completedAt ? intervention.completedAt : intervention.scheduledAt;
    const QString date = day ? report.dates.date(*day) : kMissing;
    const auto &texts = report.texts;
    BlockPtr left =
        column({infoLine(texts.pdfClient(),
                         report.input.client.name.isEmpty() ? kMissing : report.input.client.name),
                gap(4), infoLine(texts.pdfAddress(), orMissing(report.input.client.address)), gap(4)});
    BlockPtr right =
        column({infoLine(texts.pdfInterventionDate(), date), gap(4),
                infoLine(texts.pdfTechnician(), orMissing(intervention.assignedTechnician)), gap(4)});
    return box(row({flexCell(left), flexCell(right)}, 12),
               {QMarginsF(12, 12, 12, 12), 0, Qt::transparent, 8, kGreyF5F5F5, 0, Align::stretch});
}

BlockPtr subHeading(const QString &content)
{
    return text(content, {8.5, true, kGrey616161});
}

// Shared by standard and custom activities. Title and done mark are always present; note, stations
// and products bring their own gaps, the last two also a sub-heading, so an empty section takes no
// room.
BlockPtr activityBlock(const ReportContext &report, const QString &title, bool completed,
                       const std::optional<QString> &note, const QList<InterventionStation> &stations,
                       const QStringList &products)
{
    const auto &texts = report.texts;
    std::vector<BlockPtr> children;
    children.push_back(row({flexCell(text(title, {10.5, true, kNavy})),
                            contentCell(completed ? text(texts.pdfDone(), {9, true, kGreen})
                                                  : text(texts.pdfNotDone(), {9, true, kGrey9E9E9E}))},
                           8, true));
    if (note && !note->isEmpty()) {
        children.push_back(gap(4));
        children.push_back(text(*note, {9, false, kGrey616161}));
    }
    if (!stations.isEmpty()) {
        children.push_back(gap(6));
        children.push_back(subHeading(texts.pdfStationsChecked()));
        children.push_back(gap(3));
        for (const InterventionStation &station : stations) {
            children.push_back(text(reportStationLine(texts, station), {9, false, Qt::black}));
            children.push_back(gap(2));
        }
    }
    if (!products.isEmpty()) {
        children.push_back(gap(6));
        children.push_back(subHeading(texts.pdfProductsUsed()));
        children.push_back(gap(3));
        for (const QString &product : products) {
            children.push_back(text(QStringLiteral("- ") + product, {9, false, Qt::black}));
        }
    }
    return box(column(std::move(children)), {QMarginsF(10, 10, 10, 10), 0.5, kGreyE0E0E0, 6,
                                             completed ? kGreyF5F5F5 : QColor(Qt::white), 0, Align::stretch});
}

BlockPtr heading(const QString &content)
{
    BlockPtr block = text(content, {13, true, kNavy});
    block->keepWithNext = true;
    return block;
}

// A gap that carries the flag on, so that heading, gap and the block after them form an unbroken
// chain. With a plain gap() the heading would be tied to the empty space alone and could be parted
// from its section.
BlockPtr keptGap(qreal height)
{
    BlockPtr block = gap(height);
    block->keepWithNext = true;
    return block;
}

// A null image stands alike for no path, a file that cannot be read and bytes that do not decode;
// each prints notSigned inside the same frame.
BlockPtr signatureColumn(const QString &label, const QImage &signature, const QString &notSigned)
{
    BlockPtr content = signature.isNull() ? text(notSigned, {9, false, kGreyBDBDBD})
                                          : image(signature, QSizeF(0, kSignatureBox.height()));
    return column({text(label, {9.5, true, kNavy}), gap(6),
                   box(content, {QMarginsF(), 1, kGreyE0E0E0, 0, Qt::transparent, 70, Align::center})});
}

// Builds the blocks in reading order. Image files are read and decoded along the way, in
// letterhead() and for the two signatures, so this work belongs on the worker.
std::vector<BlockPtr> body(const ReportContext &report)
{
    const auto &input = report.input;
    const auto &texts = report.texts;
    std::vector<BlockPtr> blocks{
        letterhead(report),
        gap(20),
        text(texts.interventionReportTitle(), {20, true, kNavy}),
        gap(4),
        text(texts.pdfInterventionNumber(input.intervention.id), {10, false, kGrey757575}),
        gap(16),
        infoGrid(report),
        gap(20),
        heading(texts.pdfActivitiesDone()),
        keptGap(8),
    };
    // The number comes from the activity's type, not from its place in the list: a report with
    // only the types numbered 2 and 5 shows "2." and "5.", with no renumbering.
    for (const InterventionActivity &activity : reportActivitiesInOrder(input.activities)) {
        const QString title = QString::number(TechnicianActivityTypeX::number(activity.activityType)) +
                              QStringLiteral(". ") + activityTypeLabel(texts, activity.activityType);
        blocks.push_back(
            activityBlock(report, title, activity.completed, activity.note,
                          reportStationsOf(activity.activityType, input.stations),
                          reportProductTexts(reportMovementsOf(activity.activityType, input.movements),
                                             input.articlesByCode)));
        blocks.push_back(gap(8));
    }
    // Custom activities follow the standard ones, without a number and with no stations; their
    // movements are found by the activity's name.
    for (const InterventionCustomActivity &activity : reportCustomActivitiesInOrder(input.customActivities)) {
        blocks.push_back(
            activityBlock(report, activity.name, activity.completed, activity.note, {},
                          reportProductTexts(reportMovementsOfCustom(activity.name, input.movements),
                                             input.articlesByCode)));
        blocks.push_back(gap(8));
    }
    blocks.push_back(gap(20));
    blocks.push_back(heading(texts.interventionTechnicianNotes()));
    blocks.push_back(keptGap(6));
    // The box is drawn even when there are no notes, with an empty text in it.
    blocks.push_back(
        box(text(input.intervention.technicianNotes.value_or(QString()), {10.5, false, Qt::black}),
            {QMarginsF(10, 10, 10, 10), 1, kGreyE0E0E0, 6, Qt::transparent, 0, Align::stretch}));
    blocks.push_back(gap(24));
    const QImage technician =
        reportImage(input.intervention.technicianSignaturePath, kSignatureBox, "firma tecnico");
    const QImage client = reportImage(input.intervention.clientSignaturePath, kSignatureBox, "firma cliente");
    blocks.push_back(row(
        {flexCell(signatureColumn(texts.interventionTechnicianSignature(), technician, texts.pdfNotSigned())),
         flexCell(signatureColumn(texts.interventionClientSignature(), client, texts.pdfNotSigned()))},
        20, true));
    return blocks;
}

// The footer's pieces that do not change from page to page.
struct FooterParts {
    // Set from the rows, not from the decoded badges: a company with certifications but no usable
    // image still gets the badge row and its gap.
    bool hasCertifications = false;
    QList<QImage> badges;
    QString note;
};

FooterParts footerParts(const InterventionReportInput &input)
{
    FooterParts parts;
    parts.hasCertifications = !input.certifications.isEmpty();
    for (const CompanyCertification &certification : input.certifications) {
        // Decoded once at print size, so every page draws the same image object.
        const QImage badge = reportImage(certification.imagePlaceholder, kBadgeBox, "certificazione");
        if (!badge.isNull()) {
            parts.badges.append(badge);
        }
    }
    if (input.branding && input.branding->footerNote && !input.branding->footerNote->isEmpty()) {
        parts.note = *input.branding->footerNote;
    }
    return parts;
}

BlockPtr footer(const FooterParts &parts, const AppLocalizations &texts, int page, int pageCount)
{
    std::vector<BlockPtr> children;
    if (parts.hasCertifications) {
        std::vector<Cell> badges;
        for (const QImage &badge : parts.badges) {
            // Each badge is followed by a spacer of 10, the last one too: three badges take 3 *
            // (30 + 10) = 120 points.
            badges.push_back(fixedCell(image(badge, kBadgeBox, true), kBadgeBox.width()));
            badges.push_back(fixedCell(gap(0), 10));
        }
        children.push_back(row(std::move(badges)));
        children.push_back(gap(6));
    }
    children.push_back(divider(8, 0.5, kGreyBDBDBD));
    if (!parts.note.isEmpty()) {
        children.push_back(text(parts.note, {7, false, kGrey757575}));
        children.push_back(gap(2));
    }
    children.push_back(text(texts.pdfPageOf(page, pageCount), {7, false, kGrey9E9E9E}));
    return column(std::move(children));
}

// A pool of its own keeps reports from filling the global one; at most two render at a time and
// further ones queue. It is never deleted, so no destructor waits at exit for a running report.
// The static is initialised once even when first calls come from several threads.
QThreadPool &reportPool()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool();
        created->setMaxThreadCount(2);
        return created;
    }();
    return *pool;
}

// The worker's part of the build.
QByteArray renderInterventionReportPdf(const InterventionReportInput &input, const PdfFontTheme &fonts,
                                       const QDateTime &generatedAt)
{
    // Must live until renderDocument() returns: the context and the footer callback both refer to
    // these texts, and the callback refers to parts as well.
    const std::unique_ptr<AppLocalizations> texts = localizationsFor(input.language);
    const ReportContext report{input, *texts, AppDates::forDocument(input.language.code(), input.countryCode),
                               generatedAt};
    const FooterParts parts = footerParts(input);
    return renderDocument(
        fonts, body(report), [&](int page, int count) { return footer(parts, *texts, page, count); },
        texts->interventionReportTitle());
}

struct RenderOutcome {
    QByteArray bytes;
    QString error;
};

// Runs on a thread of the pool. QtConcurrent carries only QException types across threads as they
// are, so other errors are turned into text here; the caller takes an empty error as success.
RenderOutcome renderOutcome(const InterventionReportInput &input, const PdfFontTheme &fonts,
                            const QDateTime &generatedAt)
{
    try {
        return {renderInterventionReportPdf(input, fonts, generatedAt), {}};
    } catch (const std::exception &error) {
        return {{}, QString::fromUtf8(error.what())};
    }
}

} // namespace

// Takes the input by value because the coroutine can outlive the caller's statement; a reference
// could dangle after the first co_await.
QCoro::Task<QByteArray> buildInterventionReportPdf(InterventionReportInput input)
{
    // Read before the first suspension, so waiting for the fonts past midnight does not change the
    // printed date.
    const QDateTime generatedAt = Clock::instance().now();
    const PdfFontTheme fonts = co_await PdfFonts::theme();
    // QtConcurrent stores its own copies of the arguments, so the worker holds no reference into
    // this coroutine. The input is moved from here and must not be read below.
    QFuture<RenderOutcome> rendering =
        QtConcurrent::run(&reportPool(), &renderOutcome, std::move(input), fonts, generatedAt);
    const RenderOutcome outcome = co_await rendering;
    // Back in the coroutine the message becomes a typed exception, delivered to whoever awaits the
    // task.
    if (!outcome.error.isEmpty()) {
        throw InterventionReportPdfError(outcome.error.toStdString());
    }
    co_return outcome.bytes;
}
