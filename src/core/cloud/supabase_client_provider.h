// The provider of the one backend client. Loading until the start-up
// preparation (backend_client_setup.h) has ended, then the client, or the
// error the preparation failed with; watchers rebuild at that change. The
// client is owned by the provider's notifier (backend_client_holder.h), so it
// lives exactly as long as the container keeps this provider: never
// invalidate it, nothing would prepare a new client.
#pragma once

#include "core/cloud/backend_client_holder.h"
#include "core/providers/state_provider.h"

inline const StateProvider<AsyncValue<std::shared_ptr<BackendClient>>, BackendClientHolder>
    supabaseClientProvider([](Ref) { return AsyncValue<std::shared_ptr<BackendClient>>::loading(); },
                           {.name = "supabaseClientProvider"});
