// A user's language choice: one of the nine languages, or none, which means
// that the device's language is followed.
#pragma once

#include "core/i18n/app_language.h"

#include <optional>

struct LanguagePreference {
    std::optional<AppLanguage> language;

    // The language-only locale of the chosen language, or none when the
    // device is followed.
    std::optional<QString> localeOverride() const
    {
        return language ? std::optional<QString>(language->locale()) : std::nullopt;
    }

    bool operator==(const LanguagePreference &) const = default;
};
