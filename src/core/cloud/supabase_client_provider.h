// The provider of the one backend client: the client the start-up preparation
// initialised (backend_client_setup.h). Read before that preparation, the
// provider holds the error, which every read rethrows.
#pragma once

#include "core/cloud/backend_client_setup.h"
#include "core/providers/provider.h"

#include <memory>

inline const Provider<std::shared_ptr<BackendClient>>
    supabaseClientProvider([](Ref) { return initializedBackendClient(); },
                           {.name = "supabaseClientProvider"});
