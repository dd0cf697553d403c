// The saved progress of a user's tour, in the device's preference store under
// "onboarding_tour_progress__<scope>": one JSON object without spaces, keys in
// the order lastStepId, completed, dismissed, e.g.
// {"lastStepId":"office.calendario","completed":false,"dismissed":true}.
#pragma once

#include "core/session/user_scope.h"
#include "features/tour/domain/tour_progress.h"

#include <QString>

namespace TourProgressStorage {
// The progress saved for the user; the fresh one when nothing is saved or
// what is saved cannot be read (printed as "[Tour] progresso illeggibile,
// ignorato: <error>").
TourProgress load(const UserScope &scope);
// Writes it; a failure of the store propagates.
void save(const UserScope &scope, const TourProgress &progress);
// Removes it.
void reset(const UserScope &scope);
// The stored text of a progress.
QString encode(const TourProgress &progress);
} // namespace TourProgressStorage
