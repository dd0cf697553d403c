// The report preview's view model over a local database: the header without
// notes, technician or completion time; the activities by number with the
// custom ones after them by name in lower case, stations only under completed
// rodent-control and monitoring activities; discharges with the minus sign;
// a signature file that is not on this device; an activity list that fails.
#include "office_screen_world.h"

#include "core/database/sync_id.h"
#include "core/i18n/labels.h"
#include "features/office/presentation/widgets/master_data_dates.h"
#include "features/office/presentation/widgets/report_preview_view_model.h"
#include "l10n/generated/app_localizations.h"
#include "shared/models/technician_activity_type_x.h"

#include "support/await_task.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Stores the report first and returns the same value with the id the world gave it, so a test can
// hang activities, stations and movements on `report.id`. The fixed completion time keeps the
// expected subtitle the same on each run.
Intervention completedReport(OfficeScreenWorld &world)
{
    Intervention row;
    row.clientName = QStringLiteral("Hotel Miramare");
    row.assignedTechnician = QStringLiteral("Luca Ferrari");
    row.completedAt = QDateTime(QDate(2026, 3, 14), QTime(16, 40));
    row.technicianNotes = QStringLiteral("Esche sostituite");
    row.approvalStatus = ReportApprovalStatus::pendingApproval;
    row.id = world.addIntervention(row);
    return row;
}

TEST(ReportPreviewTest, TheHeaderWithoutNotesTechnicianOrCompletionTime)
{
    OfficeScreenWorld world;
    const AppLocalizations &texts = world.localizer.catalogue();
    Intervention full = completedReport(world);
    // The copy keeps the stored row's id but is never written back, so the database still holds
    // the notes, technician and time. The header has to come from the value handed to the view
    // model, not from a fresh read of the row.
    Intervention bare = full;
    bare.technicianNotes = QString();
    bare.assignedTechnician = std::nullopt;
    bare.completedAt = std::nullopt;

    const ReportPreviewViewModel withAll(*world.container, world.localizer, full);
    EXPECT_EQ(withAll.title(), texts.previewTitle(QStringLiteral("Hotel Miramare")));
    // The expected time goes through the same localizer as the model, so the check follows the
    // catalogue's date format instead of a fixed string.
    EXPECT_EQ(withAll.subtitle(),
              texts.previewSubtitle(QStringLiteral("Luca Ferrari"),
                                    viewDates(world.localizer).dateTime(*full.completedAt)));
    EXPECT_EQ(withAll.notes(), QStringLiteral("Esche sostituite"));

    const ReportPreviewViewModel without(*world.container, world.localizer, bare);
    EXPECT_EQ(without.subtitle(), texts.previewSubtitle(texts.previewTechnicianUnassigned(), QStringLiteral("-")));
    EXPECT_EQ(without.notes(), QString()) << "the dialog then shows previewNoNotes";
}

TEST(ReportPreviewTest, ActivitiesStationsAndDischargesInTheirOrder)
{
    OfficeScreenWorld world;
    const AppLocalizations &texts = world.localizer.catalogue();
    const Intervention report = completedReport(world);
    // Waits for the insert to end, so the rows exist in the order of the calls before a model is
    // built over them.
    const auto activity = [&](TechnicianActivityType type, bool completed, std::optional<QString> note = {}) {
        awaitTask(world.database()->insert(InterventionActivity{.id = SyncId::next(),
                                                                .interventionId = report.id,
                                                                .activityType = type,
                                                                .completed = completed,
                                                                .note = note}));
    };
    // Stations differ only in type and code. The 50% consumption and the damaged anomaly are the
    // values read back from the first station further down.
    const auto station = [&](TechnicianActivityType type, const QString &code) {
        awaitTask(world.database()->insert(InterventionStation{.id = SyncId::next(),
                                                               .interventionId = report.id,
                                                               .activityType = type,
                                                               .stationCode = code,
                                                               .label = QStringLiteral("Postazione ") + code,
                                                               .verified = true,
                                                               .baitConsumption = BaitConsumption::p50,
                                                               .anomaly = StationAnomaly::damaged}));
    };
    using T = TechnicianActivityType;
    // Inserted as 6, 1, 2 by their numbers, so a list left in insertion order would fail the
    // check.
    activity(T::monitoraggio, true);
    activity(T::derattizzazione, true, QStringLiteral("Cantina"));
    activity(T::adulticida, true);
    station(T::derattizzazione, QStringLiteral("01"));
    station(T::monitoraggio, QStringLiteral("M1"));
    // This station is stored like the other two but must not appear; the count for row 1 checks
    // it.
    station(T::adulticida, QStringLiteral("A1"));
    // Stored as beta, Alfa, gamma and expected as Alfa, beta, gamma after the numbered activities.
    for (const QString &name : {QStringLiteral("beta"), QStringLiteral("Alfa"), QStringLiteral("gamma")}) {
        awaitTask(world.database()->insert(
            InterventionCustomActivity{.id = SyncId::next(),
                                       .interventionId = report.id,
                                       .customActivityId = SyncId::next(),
                                       .name = name,
                                       .completed = true}));
    }
    // Both quantities are stored positive: 2 at 16:00 and 2.5 at 16:30. The later one is inserted
    // last yet expected first, and the minus sign comes from the model.
    for (const double quantity : {2.0, 2.5}) {
        awaitTask(world.database()->insert(WarehouseMovement{
            .id = SyncId::next(),
            .interventionId = report.id,
            .companyCode = OfficeScreenWorld::kCompany,
            .articleCode = QStringLiteral("ESC-01"),
            .quantity = quantity,
            .reason = TechnicianActivityTypeX::activityReason(T::derattizzazione),
            .occurredAt = QDateTime(QDate(2026, 3, 14), QTime(16, quantity == 2.0 ? 0 : 30))}));
    }

    ReportPreviewViewModel model(*world.container, world.localizer, report);
    // Reads the model afresh at each call, so the failure message of the wait below shows the rows
    // as they stand at that moment.
    const auto rowTexts = [&] {
        QStringList list;
        for (const QVariant &row : model.activities()) {
            list << row.toMap()[QStringLiteral("text")].toString();
        }
        return list;
    };
    // `value()` gives an empty variant for an index past the end, so the count is 0 and not a
    // crash while the list is still loading.
    const auto stationCount = [&](int index) {
        return model.activities().value(index).toMap()[QStringLiteral("stations")].toList().size();
    };
    // The data arrives after construction, so the wait names each part needed: six rows (three
    // numbered, three custom), one station under rows 0 and 2, and the discharges. It is an ASSERT
    // because the code below indexes into these lists directly.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return model.activities().size() == 6 && stationCount(0) == 1 && stationCount(2) == 1 &&
                   model.dischargesState() == QStringLiteral("list");
        },
        5000))
        << rowTexts().join(QLatin1Char('|')).toStdString();
    // The number belongs to the activity type, not to the position: the third row reads 6, not 3.
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("1. ") + activityTypeLabel(texts, T::derattizzazione),
                                     QStringLiteral("2. ") + activityTypeLabel(texts, T::adulticida),
                                     QStringLiteral("6. ") + activityTypeLabel(texts, T::monitoraggio),
                                     QStringLiteral("Alfa"), QStringLiteral("beta"), QStringLiteral("gamma")}));
    EXPECT_EQ(model.activities()[0].toMap()[QStringLiteral("note")], QStringLiteral("Cantina"));
    EXPECT_EQ(stationCount(1), 0) << "no stations under an activity other than rodent control and monitoring";
    const QVariantMap first = model.activities()[0].toMap()[QStringLiteral("stations")].toList()[0].toMap();
    EXPECT_EQ(first[QStringLiteral("consumption")], QStringLiteral("50%"));
    EXPECT_EQ(first[QStringLiteral("anomaly")], true);

    QStringList quantities;
    for (const QVariant &row : model.discharges()) {
        quantities << row.toMap()[QStringLiteral("quantity")].toString();
    }
    // The sign is the typographic minus U+2212, not a hyphen, the decimal mark is a comma, and a
    // whole quantity has no decimals: 2.5 becomes "−2,5" and 2.0 becomes "−2".
    EXPECT_EQ(quantities, (QStringList{QStringLiteral("\u22122,5"), QStringLiteral("\u22122")})) << "newest first";
    EXPECT_EQ(model.discharges()[0].toMap()[QStringLiteral("text")],
              warehouseReasonLabel(texts, TechnicianActivityTypeX::activityReason(T::derattizzazione)) +
                  QStringLiteral(" (ESC-01)"));

    // A rodent-control activity not completed shows no stations.
    const InterventionActivitiesTable a;
    // Only `completed` is set in the companion, so the update leaves the activity's other columns
    // as they were.
    InterventionActivitiesCompanion undone;
    undone.completed = false;
    awaitTask(world.database()->update(undone, a.activityType.equals(T::derattizzazione)));
    // The same model is read again without being rebuilt or told to reload, so it has to notice
    // the database change itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stationCount(0) == 0; }, 5000));
}

TEST(ReportPreviewTest, ASignatureNotOnThisDeviceGivesNoImage)
{
    QTemporaryDir folder;
    QImage drawn(40, 20, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so it is filled before being saved.
    drawn.fill(Qt::black);
    const QString present = folder.filePath(QStringLiteral("firma.png"));
    ASSERT_TRUE(drawn.save(present));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to take the format from, so PNG is named here. The bytes feed the
    // data address case below.
    drawn.save(&buffer, "PNG");
    const struct {
        const char *name;
        QString value;
        bool image;
    } cases[] = {
        {"a file on this device", present, true},
        {"a data address", QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()), true},
        {"a file not yet downloaded", folder.filePath(QStringLiteral("altra.png")), false},
        {"no value", QString(), false},
        {"bytes that are no image", QStringLiteral("data:image/png;base64,AAAA"), false},
    };
    for (const auto &c : cases) {
        // An absent file, an empty value and undecodable bytes all end as an empty optional, so
        // the caller has one case to handle.
        EXPECT_EQ(ReportPreviewViewModel::signatureImage(c.value).has_value(), c.image) << c.name;
    }
}

TEST(ReportPreviewTest, AnActivityListThatFailsShowsItsError)
{
    OfficeScreenWorld world;
    const Intervention report = completedReport(world);
    // The table goes before the model is built, so its very first read of the activities fails.
    awaitTask(world.database()->customStatement(QStringLiteral("DROP TABLE intervention_activities")));
    ReportPreviewViewModel model(*world.container, world.localizer, report);
    // Waits for the end of loading rather than for "error", so a wrong final state is reported by
    // the next check with its actual value.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.activitiesState() != QStringLiteral("loading"); }, 5000));
    EXPECT_EQ(model.activitiesState(), QStringLiteral("error"));
    // activitiesError(<the database's message>).
    EXPECT_TRUE(model.activitiesError().contains(QStringLiteral("intervention_activities")))
        << model.activitiesError().toStdString();
    EXPECT_TRUE(model.activities().isEmpty());
    // No movement was inserted for this report, so its discharges end as "empty": that section
    // keeps its own state and does not take over the activities' error.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.dischargesState() == QStringLiteral("empty"); }, 5000))
        << "the other sections still show";
}

} // namespace
