// One line of an intervention's custom-activity list, and the list itself:
// every custom activity type the company lists, done or not, then the work
// already recorded under a type that is no longer listed (archived, or its
// type row not yet on this device).
#pragma once

#include "core/database/tables/database_tables.h"

#include <QList>
#include <QString>

#include <optional>

struct CustomActivityEntry {
    // The type's default article; none for a type that is no longer listed.
    std::optional<QString> defaultArticleCode;
    // The custom activity type's id (custom_activity_types.id).
    qint64 id = 0;
    // The type's current name, or the name stored on the row for a type that
    // is no longer listed.
    QString name;
    // The intervention's row of this type, if one exists.
    std::optional<InterventionCustomActivity> row;

    bool operator==(const CustomActivityEntry &) const = default;
};

// types: the company's listed types in display order; rows: the
// intervention's custom-activity rows ordered by id (at most one per type).
QList<CustomActivityEntry> customActivitiesFor(const QList<CustomActivityType> &types,
                                               const QList<InterventionCustomActivity> &rows);
