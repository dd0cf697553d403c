/*
 * Keeps the fixed order of the operator's sections and finds a position in it by linear search,
 * counted from zero: segnalazioni gives 1, and an id not in the list gives none.
 */
#include "features/superadmin/presentation/super_admin_sections.h"

const std::array<SuperAdminScreenId, 4> &superAdminSections()
{
    static constexpr std::array<SuperAdminScreenId, 4> sections{
        SuperAdminScreenId::licenzeDitte, SuperAdminScreenId::segnalazioni,
        SuperAdminScreenId::sicurezzaCompliance, SuperAdminScreenId::impostazioni};
    return sections;
}

std::optional<int> superAdminScreenIndexOf(SuperAdminScreenId id)
{
    const auto &sections = superAdminSections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i] == id) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}
