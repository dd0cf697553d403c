// The work of one periodic sync tick once the backend sign-in is active: a
// table of steps, each over the services it needs, run in the table's order.
// Keeping the steps in a table lets the tick's order be read in one place
// and lets tests run the tick with steps of their own.
//
// Not here: the timer, the overlap guard and the sign-in check that decides
// whether the steps run at all (periodic_sync.h).
#pragma once

#include "core/session/app_session.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class AppDatabase;
class CloudSyncService;
class SupabaseStorageService;

// The services a tick works with, read when the tick starts.
struct SyncTickServices {
    std::shared_ptr<CloudSyncService> cloud;
    std::shared_ptr<AppDatabase> database;
    // The file queue.
    std::shared_ptr<SupabaseStorageService> storage;
};

// Which sessions a step runs for.
enum class SyncTickRoles {
    every,
    // The platform operator only (role superAdmin).
    operatorOnly,
    // Every role of a company: office, technician, client.
    companyOnly,
};

struct SyncTickStep {
    // Names the step in diagnostics and tests ("deletionQueue", "fullSync").
    QString name;
    SyncTickRoles roles = SyncTickRoles::every;
    // Runs the step for the session the tick was started with. Takes its
    // arguments by value: they must outlive every suspension of the step.
    std::function<QCoro::Task<void>(SyncTickServices services, AppSession session)> run;

    bool appliesTo(const AppSession &session) const;
};

// The tick's steps in their order: the file queue, the deletion queue, then
// the companies sync for the operator or the full sync for everyone else.
// The program's tick adds the holiday recheck after the full sync
// (core/holidays/holiday_sync_tick.h).
std::vector<SyncTickStep> syncTickSteps();

// The names of the steps that a tick runs for session, in their order.
QStringList syncTickStepNames(const std::vector<SyncTickStep> &steps, const AppSession &session);
