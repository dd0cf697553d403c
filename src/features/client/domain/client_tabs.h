// The tabs of the client portal as the rest of the program names them: the
// value names of ClientTabId (the last segment of the tabs' tour anchors),
// their order, and the position of a tab in that order. The enumeration and
// the tab request live with the other shells' section state
// (core/router/shell_navigation.h), because logout clears the request
// without knowing the portal.
//
// Not here: which tabs this build shows and what each holds (the portal's
// presentation, client_portal_tabs.h).
#pragma once

#include "core/database/sql/enum_traits.h"
#include "core/router/shell_navigation.h"

#include <QList>
#include <QString>

#include <optional>

template <> struct EnumTraits<ClientTabId> {
    static constexpr std::string_view typeName = "ClientTabId";
    static constexpr std::array<std::string_view, 8> names{"anagrafica", "storico",     "supporto",
                                                           "campagne",   "documentale", "sicurezza",
                                                           "compliance", "impostazioni"};
};

// Every tab in the order of the tab bar.
QList<ClientTabId> visibleClientTabIds();

// The position of the tab in visibleClientTabIds(), or none when it is not
// there.
std::optional<int> clientTabIndexOf(ClientTabId id);

// The tour anchor of a tab: "client.nav.<value name>".
QString clientNavAnchorId(ClientTabId id);
