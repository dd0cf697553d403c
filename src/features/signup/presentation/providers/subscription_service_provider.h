// The one SubscriptionService of the process, over the backend client.
#pragma once

#include "core/cloud/supabase_client_provider.h"
#include "core/providers/provider.h"
#include "features/signup/data/subscription_service.h"

#include <memory>

inline const Provider<std::shared_ptr<SubscriptionService>> subscriptionServiceProvider(
    [](Ref ref) { return std::make_shared<SubscriptionService>(ref.watch(supabaseClientProvider).value()); },
    {.name = "subscriptionServiceProvider"});
