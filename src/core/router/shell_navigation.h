// The section each role's home shows, kept outside the shells so that logout
// can send every shell back to its first section without knowing the
// shells, and the guided tour can switch sections. Each shell reads and
// writes its own; the forced logout leaves them as they are.
#pragma once

#include "core/database/sql/enum_traits.h"
#include "core/providers/state_provider.h"

#include <QList>

#include <optional>

// The mount of a shell's section or tab (an entry with an `id`) among the
// mounts the program gives the shell, or null when it has none.
template <typename Mount, typename Id> const Mount *sectionMountOf(const QList<Mount> &mounts, Id id)
{
    for (const Mount &mount : mounts) {
        if (mount.id == id) {
            return &mount;
        }
    }
    return nullptr;
}

// The selected office section (an index among the sections the office shell
// shows), 0 at first.
inline const StateProvider<int> officeShellTabIndexProvider([](Ref) { return 0; },
                                                            {.name = "officeShellTabIndexProvider"});

// The selected section of the technician's home, 0 at first.
inline const StateProvider<int> technicianShellTabIndexProvider([](Ref) { return 0; },
                                                                {.name = "technicianShellTabIndexProvider"});

// The operator's sections, in the order of the enumeration and of the
// navigation (the guided tour names them too).
enum class SuperAdminScreenId {
    licenzeDitte,
    segnalazioni,
    sicurezzaCompliance,
    impostazioni,
};
template <> struct EnumTraits<SuperAdminScreenId> {
    static constexpr std::string_view typeName = "SuperAdminScreenId";
    static constexpr std::array<std::string_view, 4> names{"licenzeDitte", "segnalazioni",
                                                           "sicurezzaCompliance", "impostazioni"};
};

// The selected operator section, 0 at first.
inline const StateProvider<int> superAdminShellTabIndexProvider([](Ref) { return 0; },
                                                                {.name = "superAdminShellTabIndexProvider"});

// The tabs of the client portal, in the order of its tab bar.
enum class ClientTabId {
    anagrafica,
    storico,
    supporto,
    campagne,
    documentale,
    sicurezza,
    compliance,
    impostazioni
};

// A request to the mounted client portal to show a tab; the portal sets it
// back to none once it has handled it. None at first.
inline const StateProvider<std::optional<ClientTabId>>
    clientTabRequestProvider([](Ref) { return std::optional<ClientTabId>(); },
                             {.name = "clientTabRequestProvider"});
