/*
 * Sorts interventions into coming and past and chooses each tile's label. Both decisions use one
 * strict comparison with the caller's now, so an intervention without a date, or scheduled exactly
 * at now, is not treated as lying ahead.
 */
#include "features/client/presentation/screens/client_intervention_timeline.h"

#include "l10n/generated/app_localizations.h"

namespace {

bool scheduledAfter(const Intervention &intervention, const QDateTime &now)
{
    return intervention.scheduledAt.has_value() && *intervention.scheduledAt > now;
}

} // namespace

ClientInterventionSplit splitClientInterventions(const QList<Intervention> &interventions,
                                                 const QDateTime &now)
{
    ClientInterventionSplit split;
    for (const Intervention &intervention : interventions) {
        // A completed intervention belongs to the past even if its scheduled time is still ahead.
        if (!intervention.completedAt.has_value() && scheduledAfter(intervention, now)) {
            split.coming.append(intervention);
        } else {
            split.past.append(intervention);
        }
    }
    return split;
}

QString timelineStatusLabel(const AppLocalizations &texts, const Intervention &intervention,
                            const QDateTime &now)
{
    if (intervention.approvalStatus == ReportApprovalStatus::approved) {
        return texts.timelineReportApproved();
    }
    // The approval status is tested before the time, so a report already waiting for the office is
    // not labelled as planned.
    if (intervention.approvalStatus == ReportApprovalStatus::pendingApproval) {
        return texts.timelineInOfficeReview();
    }
    if (scheduledAfter(intervention, now)) {
        return texts.timelinePlanned();
    }
    return texts.timelineInProgress();
}

bool timelineOffersReport(const Intervention &intervention)
{
    return intervention.approvalStatus == ReportApprovalStatus::approved;
}
