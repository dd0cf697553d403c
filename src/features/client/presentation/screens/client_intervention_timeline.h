// The decisions of the client's intervention history that depend on the
// time: which interventions are still to come, and the state each tile
// shows. Pure functions of the rows and one "now", so the whole list is
// judged against the same instant.
#pragma once

#include "core/database/tables/database_tables.h"

#include <QColor>
#include <QDateTime>
#include <QList>

class AppLocalizations;

struct ClientInterventionSplit {
    // Not completed and scheduled later than now.
    QList<Intervention> coming;
    // Every other intervention.
    QList<Intervention> past;
};

// Both parts keep the order of `interventions`.
ClientInterventionSplit splitClientInterventions(const QList<Intervention> &interventions,
                                                 const QDateTime &now);

// The first that holds: approved, awaiting the office, scheduled later than
// now (planned), else in progress.
QString timelineStatusLabel(const AppLocalizations &texts, const Intervention &intervention,
                            const QDateTime &now);

// Only an approved intervention offers its report.
bool timelineOffersReport(const Intervention &intervention);
