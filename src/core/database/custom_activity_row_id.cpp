// Deterministic id of an intervention's custom activity row.
#include "core/database/custom_activity_row_id.h"

#include "core/database/sync_id.h"

#include <QString>

qint64 customActivityRowId(qint64 interventionId, qint64 customActivityTypeId)
{
    // The separator keeps different pairs apart: (1, 23) gives "1|23" and (12, 3) gives "12|3",
    // where plain joining would give "123" for both.
    return SyncId::forCompanySingleton(QStringLiteral("custom_activity"),
                                       QString::number(interventionId) + QLatin1Char('|') +
                                           QString::number(customActivityTypeId));
}
