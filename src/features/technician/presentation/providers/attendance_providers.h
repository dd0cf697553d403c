// The providers of the technician's attendance: the network time service,
// the repository, and the open shift and recent history of the session's
// technician. Both streams need a session with a technician id and are an
// error (NoTechnicianSessionError) without one; neither disposes itself.
#pragma once

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/interventions/intervention_providers.h"
#include "core/providers/providers.h"
#include "core/session/session_providers.h"
#include "features/technician/data/repositories/attendance_repository_impl.h"
#include "features/technician/data/services/network_time_service.h"

#include <memory>

// The technician id of the session; throws NoTechnicianSessionError without one.
qint64 technicianIdOfSession(const std::optional<AppSession> &session);

inline const Provider<std::shared_ptr<NetworkTimeService>> networkTimeServiceProvider(
    [](Ref) -> std::shared_ptr<NetworkTimeService> { return HttpNetworkTimeService::fromBuildSettings(); },
    {.name = "networkTimeServiceProvider"});

inline const Provider<std::shared_ptr<AttendanceRepository>> attendanceRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<AttendanceRepository> {
        return std::make_shared<AttendanceRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                          ref.watch(cloudSyncServiceProvider),
                                                          ref.watch(networkTimeServiceProvider));
    },
    {.name = "attendanceRepositoryProvider"});

inline const StreamProvider<std::optional<TechnicianAttendance>> openShiftProvider(
    [](Ref ref) {
        const qint64 technicianId = technicianIdOfSession(ref.watch(sessionProvider));
        return ref.watch(attendanceRepositoryProvider)->watchOpenShift(technicianId);
    },
    {.name = "openShiftProvider"});

inline const StreamProvider<QList<TechnicianAttendance>> attendanceHistoryProvider(
    [](Ref ref) {
        const qint64 technicianId = technicianIdOfSession(ref.watch(sessionProvider));
        return ref.watch(attendanceRepositoryProvider)->watchHistory(technicianId);
    },
    {.name = "attendanceHistoryProvider"});
