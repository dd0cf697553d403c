// The device's list of report documents still owed: ids of approved
// interventions whose document could not be built, written or queued for
// upload. An id is put on the list when its intervention is approved, before
// the document is attempted, and taken off once the document is queued or
// the intervention is gone or no longer approved; so neither a failure nor
// the end of the program leaves an approved report without its document.
//
// Kept in the device's preferences under "intervention_reports__owed" as ids
// in decimal, joined by ",". Read and written on the UI thread only; each
// change is one read and one write of the preference.
#pragma once

#include <QList>
#include <QString>

namespace OwedInterventionReports {

inline const QString kPreferenceKey = QStringLiteral("intervention_reports__owed");

// The owed ids, oldest first; entries that are not ids are left out.
QList<qint64> ids();
// Adds the id at the end unless it is there already.
void add(qint64 interventionId);
// Removing an id that is not there is not an error.
void remove(qint64 interventionId);

} // namespace OwedInterventionReports
