// The office's side of the intervention lifecycle: scheduling an intervention
// for a client, moving it, deleting it with its rows and files, deciding on a
// completed report (approve or ask for changes), the lists the calendar, the
// approvals, the archive and the dashboard watch, and the report document of
// an approved intervention, written and queued for upload.
//
// Every write changes the local rows first and completes then; the pushes go
// on without the caller. Database errors reach the caller through the task;
// push, cloud-deletion and report failures never do.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What reschedule writes besides the time. The technician and the notes stay
// as stored unless given or cleared; clearing wins over a given value.
struct InterventionRescheduleOptions {
    std::optional<QString> assignedTechnician{};
    std::optional<QString> officeNotes{};
    bool clearOfficeNotes = false;
    // The "unassigned" choice: the stored technician becomes none.
    bool clearAssignedTechnician = false;
};

class OfficeInterventionRepository {
public:
    using RescheduleOptions = InterventionRescheduleOptions;

    virtual ~OfficeInterventionRepository() = default;

    // A new intervention for the client with a copy of its name, street
    // address, contact and QR requirement, and its ten activity rows, all in
    // one transaction. Fails before writing anything when the client has no
    // row. Returns the new id.
    virtual QCoro::Task<qint64>
    scheduleIntervention(qint64 clientId, QString companyCode, std::optional<QString> officeNotes,
                         QDateTime scheduledAt, std::optional<QString> assignedTechnician = std::nullopt) = 0;
    // Writes the time and only what the options name.
    virtual QCoro::Task<void> reschedule(qint64 id, QDateTime scheduledAt,
                                         RescheduleOptions options = {}) = 0;
    // Deletes the intervention with its activity, station and custom-activity
    // rows, here and in the cloud (where they go with the intervention), and
    // drops the queued transfers and remote objects of its report and
    // signatures. Its warehouse movements stay, as
    // the record of the product that left the warehouse. An unknown id does
    // nothing.
    virtual QCoro::Task<void> deleteIntervention(qint64 id) = 0;

    // Scheduled at or after from and before to, by time.
    virtual Stream<QList<Intervention>> watchInRange(QString companyCode, QDateTime from, QDateTime to) = 0;
    // Waiting for approval, newest completion first.
    virtual Stream<QList<Intervention>> watchPendingApprovals(QString companyCode) = 0;
    // Approved within the current local day, newest approval first; moves on
    // to the new day at local midnight.
    virtual Stream<QList<Intervention>> watchApprovedToday(QString companyCode) = 0;
    // Every approved one, newest approval first.
    virtual Stream<QList<Intervention>> watchAllApproved(QString companyCode) = 0;

    // Approves the report: approved, approved now, no change request. The
    // row is pushed and its report document built and queued for upload
    // without the caller waiting.
    virtual QCoro::Task<void> approve(qint64 interventionId) = 0;
    // Asks the technician for changes: the note is stored and the report
    // stays waiting for approval.
    virtual QCoro::Task<void> requestChanges(qint64 interventionId, QString note) = 0;

    // Builds and queues the report documents still owed for the company's
    // approved interventions (those whose document could not be built,
    // written or queued before). Called at the start of each office session;
    // never fails.
    virtual QCoro::Task<void> generateOwedReports(QString companyCode) = 0;
};
