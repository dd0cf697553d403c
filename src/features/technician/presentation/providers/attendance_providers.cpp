// The technician id of the session.
#include "features/technician/presentation/providers/attendance_providers.h"

qint64 technicianIdOfSession(const std::optional<AppSession> &session)
{
    if (!session || !session->technicianId) {
        throw NoTechnicianSessionError();
    }
    return *session->technicianId;
}
