// The custom-activity list of an intervention.
#include "features/technician/domain/entities/custom_activity_entry.h"

#include <QHash>
#include <QSet>

// Joins the listed types with the intervention's rows by type id in two passes: the first keeps
// the order of the types and attaches a row where there is one, the second appends the rows whose
// type was not listed.
QList<CustomActivityEntry> customActivitiesFor(const QList<CustomActivityType> &types,
                                               const QList<InterventionCustomActivity> &rows)
{
    QHash<qint64, InterventionCustomActivity> rowByType;
    for (const InterventionCustomActivity &row : rows) {
        // insert replaces, so of two rows with one type id the later is attached.
        rowByType.insert(row.customActivityId, row);
    }
    QList<CustomActivityEntry> entries;
    QSet<qint64> listed;
    for (const CustomActivityType &type : types) {
        listed.insert(type.id);
        const auto row = rowByType.constFind(type.id);
        entries.append({type.defaultArticleCode, type.id, type.name,
                        row == rowByType.constEnd() ? std::nullopt : std::optional(*row)});
    }
    for (const InterventionCustomActivity &row : rows) {
        if (!listed.contains(row.customActivityId)) {
            entries.append({std::nullopt, row.customActivityId, row.name, row});
        }
    }
    return entries;
}
