// The sections of the operator's workspace, in the order of the enumeration
// and of the navigation, and the position of a section among them (the
// index that superAdminShellTabIndexProvider holds).
#pragma once

#include "core/router/shell_navigation.h"

#include <array>
#include <optional>
#include <string_view>

// The sections the operator's shell lists, in its order.
const std::array<SuperAdminScreenId, 4> &superAdminSections();

// The position of the section in superAdminSections(), or none.
std::optional<int> superAdminScreenIndexOf(SuperAdminScreenId id);
