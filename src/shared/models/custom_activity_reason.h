// Reason of the warehouse movement of a custom activity: "Attività
// personalizzata: " and the name stored on the intervention's row (not the
// type's current name, so a renamed type still finds its earlier movement).
// Stored data: never localised or reworded. Header only, like the reasons of
// the standard activities (technician_activity_type_x.h).
#pragma once

#include <QString>

struct CustomActivityReason {
    static QString prefix() { return QStringLiteral("Attività personalizzata: "); }
    static QString of(const QString &name) { return prefix() + name; }
};
