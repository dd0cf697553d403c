/*
 * Keeps one ordered table of sections and derives the shell's tab index from it. A lookup turns a
 * section's id into its position, and the tour switch writes that position to
 * officeShellTabIndexProvider. Moving an entry therefore changes the tab indexes, while the tour
 * anchors, made from the id or a fixed string, stay the same.
 */
#include "features/office/presentation/screens/office_sections.h"

#include "core/database/sql/enum_traits.h"
#include "core/router/shell_navigation.h"

const QList<OfficeScreenEntry> &officeScreenEntries()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid. The
    // dashboard comes first and has index 0.
    static const QList<OfficeScreenEntry> entries{
        {OfficeScreenId::dashboard, QStringLiteral("dashboard")},
        {OfficeScreenId::calendario, QStringLiteral("calendar_month")},
        {OfficeScreenId::approvazioni, QStringLiteral("fact_check")},
        {OfficeScreenId::rapportiIntervento, QStringLiteral("description")},
        {OfficeScreenId::articoli, QStringLiteral("inventory_2")},
        {OfficeScreenId::tecnici, QStringLiteral("engineering")},
        {OfficeScreenId::clienti, QStringLiteral("groups")},
        {OfficeScreenId::ticket, QStringLiteral("support_agent")},
        {OfficeScreenId::presenze, QStringLiteral("access_time")},
        {OfficeScreenId::campagne, QStringLiteral("route")},
        {OfficeScreenId::schedeSicurezza, QStringLiteral("health_and_safety")},
        {OfficeScreenId::mezziAziendali, QStringLiteral("local_shipping")},
        {OfficeScreenId::compliance, QStringLiteral("verified_user")},
        {OfficeScreenId::impostazioni, QStringLiteral("settings")},
    };
    return entries;
}

std::optional<int> officeScreenIndexOf(OfficeScreenId id)
{
    const QList<OfficeScreenEntry> &entries = officeScreenEntries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].id == id) {
            return i;
        }
    }
    return std::nullopt;
}

QString officeNavAnchorId(OfficeScreenId id)
{
    return QStringLiteral("office.nav.") + toName(id);
}

QString officeDashboardCardsAnchorId()
{
    return QStringLiteral("office.el.dashboard_cards");
}

bool navigateOfficeTour(ProviderContainer &container, const QVariant &target)
{
    // The type has to match exactly, so a plain int or another role's enum is refused even if its
    // number equals a section's id.
    if (target.metaType() != QMetaType::fromType<OfficeScreenId>()) {
        return false;
    }
    const std::optional<int> index = officeScreenIndexOf(target.value<OfficeScreenId>());
    if (!index) {
        return false;
    }
    container.notifier(officeShellTabIndexProvider).setState(*index);
    return true;
}
