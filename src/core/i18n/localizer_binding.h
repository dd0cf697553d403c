// Keeps the views' catalogue (Localizer) in step with the language choice:
// the chosen locale, or the device's preferred locales when nothing is chosen.
// What the root views do with appLocaleProvider.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/stream.h"
#include "l10n/localizer.h"

#include <vector>

class LocalizerBinding {
public:
    // Applies the current values at once, then every change, until the
    // binding goes. The container and the localizer must outlive it.
    LocalizerBinding(ProviderContainer &container, Localizer &localizer);

private:
    std::vector<Subscription> m_subscriptions;
};
