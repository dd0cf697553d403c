/*
 * Keeps one ordered table of the technician's sections and derives the tab indexes from it. A tour
 * target passes through navigateTechnicianTour() to the index lookup, and the position found is
 * written to technicianShellTabIndexProvider. Reordering the table therefore changes which index a
 * section gets, while the anchor ids are built from names and stay the same.
 */
#include "features/technician/presentation/screens/technician_sections.h"

#include "core/database/sql/enum_traits.h"
#include "core/router/shell_navigation.h"

const QList<TechnicianNavEntry> &visibleTechnicianEntries()
{
    // Built on the first call and kept for the life of the program, so the reference handed out
    // stays valid. The order is significant: oggi has index 0 and presenze index 6.
    static const QList<TechnicianNavEntry> entries{
        {TechnicianScreenId::oggi, QStringLiteral("calendar_today"), QStringLiteral("today")},
        {TechnicianScreenId::calendario, QStringLiteral("date_range"), QStringLiteral("calendar_month")},
        {TechnicianScreenId::rapporti, QStringLiteral("checklist"), QStringLiteral("fact_check")},
        {TechnicianScreenId::campagne, QStringLiteral("map"), QStringLiteral("map")},
        {TechnicianScreenId::sicurezza, QStringLiteral("health_and_safety"),
         QStringLiteral("health_and_safety")},
        {TechnicianScreenId::compliance, QStringLiteral("verified_user"), QStringLiteral("verified_user")},
        {TechnicianScreenId::presenze, QStringLiteral("schedule"), QStringLiteral("watch_later")},
        {TechnicianScreenId::impostazioni, QStringLiteral("settings"), QStringLiteral("settings")},
    };
    return entries;
}

std::optional<int> technicianScreenIndexOf(TechnicianScreenId id)
{
    const QList<TechnicianNavEntry> &entries = visibleTechnicianEntries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].id == id) {
            return i;
        }
    }
    return std::nullopt;
}

QString technicianNavAnchorId(TechnicianScreenId id)
{
    return QStringLiteral("technician.nav.") + toName(id);
}

QString technicianTodayFirstCardAnchor()
{
    return QStringLiteral("technician.el.today_first_card");
}

bool navigateTechnicianTour(ProviderContainer &container, const QVariant &target)
{
    // The type must match exactly. Without this check value() could convert a plain number, or
    // fall back to a default-constructed id, and select a section nobody asked for.
    if (target.metaType() != QMetaType::fromType<TechnicianScreenId>()) {
        return false;
    }
    const std::optional<int> index = technicianScreenIndexOf(target.value<TechnicianScreenId>());
    if (!index) {
        return false;
    }
    container.notifier(technicianShellTabIndexProvider).setState(*index);
    return true;
}
