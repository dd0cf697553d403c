/*
 * Builds complete report inputs for the tests, with images generated in memory instead of loaded
 * from the source tree. Pictures are drawn and encoded first, then either written into the
 * caller's temporary folder or embedded as a data URI, and the input stores the resulting strings.
 * The folder must therefore stay alive until the report has been built. The longer input starts
 * from the sample one and changes only the activity notes, so an edit to the sample affects both.
 */
#include "report_fixture.h"

#include "shared/models/custom_activity_reason.h"
#include "shared/models/technician_activity_type_x.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

QByteArray encoded(QSize size, QColor colour, const char *format)
{
    // This format has no alpha channel, so the encoded picture carries no transparency. A new
    // QImage has undefined pixels, which is why it is filled before drawing.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    // The pen grows with the picture so the diagonal stays visible: 10 pixels at a width of 400, 3
    // at 120, and at least 1 for tiny images.
    painter.setPen(QPen(Qt::black, std::max(1, size.width() / 40)));
    painter.drawLine(0, size.height() - 1, size.width() - 1, 0);
    // Painting is finished before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

QByteArray pngBytes(QSize size, QColor colour)
{
    return encoded(size, colour, "PNG");
}

QByteArray jpegBytes(QSize size, QColor colour)
{
    return encoded(size, colour, "JPEG");
}

QString dataUri(const QByteArray &bytes)
{
    // The type in the prefix is fixed, so this fits PNG bytes such as those from pngBytes, not
    // JPEG ones.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // The path is returned even when the file cannot be opened, so the caller would then hold a
    // path to nothing.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
    return path;
}

InterventionReportInput sampleReportInput(const QTemporaryDir &dir)
{
    using T = TechnicianActivityType;
    InterventionReportInput input;
    input.companyName = QStringLiteral("Disinfestazioni Rossi Srl");
    CompanyBrandingSetting branding;
    // Differs from the company name above, so a test can tell which of the two the letterhead
    // shows.
    branding.displayName = QStringLiteral("Rossi Pest Control");
    branding.address = QStringLiteral("Via Roma 1, Milano");
    branding.phone = QStringLiteral("+39 02 123456");
    branding.footerNote = QStringLiteral("Servizio certificato HACCP");
    branding.logoPlaceholder =
        writeFile(dir, QStringLiteral("logo.png"), pngBytes(QSize(400, 110), Qt::darkCyan));
    input.branding = branding;
    for (const char *name : {"badge1.png", "badge2.png"}) {
        CompanyCertification certification;
        certification.imagePlaceholder =
            writeFile(dir, QString::fromLatin1(name), pngBytes(QSize(120, 120), Qt::darkGreen));
        input.certifications.append(certification);
    }
    input.client.name = QStringLiteral("Ristorante Da Mario");
    input.client.address = QStringLiteral("Corso Como 5, Milano");
    // This id is larger than 32 bits can hold, so narrowing it anywhere on the way to the page
    // would print a different number.
    input.intervention.id = 4815162342;
    input.intervention.assignedTechnician = QStringLiteral("Luca Bianchi");
    input.intervention.scheduledAt = QDateTime(QDate(2026, 3, 4), QTime(9, 0));
    // Completion falls on the day after the scheduled one, so the two dates cannot be confused in
    // the output.
    input.intervention.completedAt = QDateTime(QDate(2026, 3, 5), QTime(11, 30));
    input.intervention.technicianNotes = QStringLiteral("Nessuna criticità rilevata.");
    // The two signatures use different forms, a file path here and a data URI for the client, so
    // one report exercises both ways of loading an image.
    input.intervention.technicianSignaturePath =
        writeFile(dir, QStringLiteral("tech.png"), pngBytes(QSize(600, 200), Qt::white));
    input.intervention.clientSignaturePath = dataUri(pngBytes(QSize(600, 200), Qt::lightGray));

    // Given out of order; the report lists them 1 to 10.
    for (int i = 9; i >= 0; --i) {
        InterventionActivity activity;
        // Relies on the enum having the values 0 to 9. Even values are completed and odd ones are
        // not, giving five of each, and only value 0 has a note.
        activity.activityType = static_cast<T>(i);
        activity.completed = i % 2 == 0;
        if (i == 0) {
            activity.note = QStringLiteral("Esche sostituite");
        }
        input.activities.append(activity);
    }
    // "Beta" before "alpha" is already the case-sensitive order, so only a sort that ignores case
    // swaps them.
    for (const char *name : {"Beta", "alpha"}) {
        InterventionCustomActivity custom;
        custom.name = QString::fromLatin1(name);
        custom.completed = true;
        input.customActivities.append(custom);
    }
    // Lampada 3 belongs to a type whose stations the report rules leave out, so it is here to be
    // absent from the result.
    for (auto [type, label] : {std::pair{T::derattizzazione, "Esca 1"},
                               {T::derattizzazione, "Esca 2"},
                               {T::monitoraggio, "Trappola 7"},
                               {T::adulticida, "Lampada 3"}}) {
        InterventionStation station;
        station.activityType = type;
        station.label = QString::fromLatin1(label);
        station.verified = true;
        input.stations.append(station);
    }
    ArticleCatalogItem rat;
    rat.code = QStringLiteral("RAT");
    rat.name = QStringLiteral("Esca ratticida");
    rat.unit = QStringLiteral("kg");
    // Only RAT is in the catalogue. GEL-X below is not, so it has to appear under its code and
    // without a unit.
    input.articlesByCode.insert(rat.code, rat);
    // One object is reused for all three movements. Each append stores a copy, and fields that are
    // not assigned again carry over, so the second movement is still for RAT.
    WarehouseMovement movement;
    movement.articleCode = QStringLiteral("RAT");
    movement.quantity = 1.5;
    movement.reason =
        TechnicianActivityTypeX::stationReasonPrefix(T::derattizzazione) + QStringLiteral("Esca 1");
    input.movements.append(movement);
    movement.quantity = 2.5;
    // The first movement names a station and this one the activity, but both count for
    // derattizzazione: 1.5 + 2.5 gives a single product text with 4 kg.
    movement.reason = TechnicianActivityTypeX::activityReason(T::derattizzazione);
    input.movements.append(movement);
    movement.articleCode = QStringLiteral("GEL-X");
    movement.quantity = 0.75;
    // The name must match the custom activity "alpha" exactly, including case, or the movement
    // would be listed nowhere.
    movement.reason = CustomActivityReason::of(QStringLiteral("alpha"));
    input.movements.append(movement);
    return input;
}

InterventionReportInput threePageReportInput(const QTemporaryDir &dir)
{
    InterventionReportInput input = sampleReportInput(dir);
    for (InterventionActivity &activity : input.activities) {
        // Replaces every note, including the one the sample sets. Fourteen sentences of 47
        // characters with spaces between them make 671 characters for each of the ten activities.
        // The page count follows from how this text wraps, so changes to fonts, margins or spacing
        // can alter it.
        activity.note =
            QStringList(14, QStringLiteral("Controllo eseguito su tutta l'area interessata.")).join(' ');
    }
    return input;
}
