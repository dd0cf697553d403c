// The report preview's tests: an office device (OfficeScreenWorld) holding a
// report's rows as the sync would have brought them, and the steps that let
// the preview's coalescing timer run on the fake clock.
#pragma once

#include "../../office/presentation/office_screen_world.h"

#include "core/database/sync_id.h"
#include "shared/report_preview/report_preview_screen_view_model.h"

#include "support/fake_clock.h"

#include <QTest>

// Stores the rows of the report input on the device under `company`: the
// client, the intervention with its activities, the branding row, the badges
// (the first given the newest), the catalogue, the stations, the movements
// and the custom activities. Returns the input with the stored ids and codes.
inline InterventionReportInput storeReportRows(AppDatabase &database, InterventionReportInput input,
                                               const QString &company)
{
    input.client.id = SyncId::next();
    input.client.companyCode = company;
    input.client.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    awaitTask(database.insert(input.client));
    input.intervention.id = SyncId::next();
    input.intervention.companyCode = company;
    input.intervention.clientId = input.client.id;
    input.intervention.clientName = input.client.name;
    input.intervention.approvalStatus = ReportApprovalStatus::approved;
    input.intervention.approvedAt = QDateTime(QDate(2026, 3, 6), QTime(10, 0));
    input.intervention.createdAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    awaitTask(database.insert(input.intervention));
    for (InterventionActivity &activity : input.activities) {
        activity.id = SyncId::next();
        activity.interventionId = input.intervention.id;
        awaitTask(database.insert(activity));
    }
    if (input.branding) {
        input.branding->id = SyncId::next();
        input.branding->companyCode = company;
        input.branding->updatedAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
        awaitTask(database.insert(*input.branding));
    }
    int minutes = 0;
    for (CompanyCertification &badge : input.certifications) {
        badge.id = SyncId::next();
        badge.companyCode = company;
        badge.title = QStringLiteral("Badge");
        badge.uploadedAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(-60 * ++minutes);
        awaitTask(database.insert(badge));
    }
    for (auto it = input.articlesByCode.begin(); it != input.articlesByCode.end(); ++it) {
        it->id = SyncId::next();
        it->companyCode = company;
        if (it->category.isEmpty()) {
            it->category = QStringLiteral("Altro");
        }
        awaitTask(database.insert(*it));
    }
    for (InterventionStation &station : input.stations) {
        station.id = SyncId::next();
        station.interventionId = input.intervention.id;
        station.stationCode = station.label;
        awaitTask(database.insert(station));
    }
    for (WarehouseMovement &movement : input.movements) {
        movement.id = SyncId::next();
        movement.interventionId = input.intervention.id;
        movement.companyCode = company;
        movement.occurredAt = QDateTime(QDate(2026, 3, 5), QTime(11, 0));
        awaitTask(database.insert(movement));
    }
    for (InterventionCustomActivity &custom : input.customActivities) {
        custom.id = SyncId::next();
        custom.interventionId = input.intervention.id;
        custom.customActivityId = SyncId::next();
        awaitTask(database.insert(custom));
    }
    return input;
}

// Runs the event loop and the fake clock (in steps of the coalescing time)
// until the check holds; false after `timeoutMs` of real time.
template <typename Check> bool runUntil(FakeClock &clock, Check check, int timeoutMs = 20000)
{
    return QTest::qWaitFor(
        [&] {
            if (check()) {
                return true;
            }
            clock.advanceMs(ReportPreviewScreenViewModel::kCoalesceMs);
            return check();
        },
        timeoutMs);
}
