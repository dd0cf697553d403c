// Holds the language choice in effect: that of the signed-in user, or the
// device's last-used one while nobody is signed in and for a signed-in user
// who has not chosen one (the language picked on the login page stays). It
// reloads the choice whenever the signed-in user changes and stores every new
// choice.
#pragma once

#include "core/i18n/language_preference.h"
#include "core/i18n/language_storage.h"
#include "core/providers/state_provider.h"
#include "core/session/app_session.h"
#include "core/session/user_scope.h"

#include <cstdint>
#include <memory>
#include <optional>

class LanguageController : public StateNotifier<LanguagePreference> {
public:
    // Starts as no choice; attach() loads the stored one.
    using StateNotifier::StateNotifier;

    // Called by languageControllerProvider: listens to the session and loads
    // the choice of the current user (or the last-used one).
    void attach(Ref ref);

    // Applies a choice at once (the views switch without waiting), then
    // stores it for the current user, or as the last-used choice when nobody
    // is signed in. Nothing chosen means following the device.
    void select(std::optional<AppLanguage> language);

    // The current user's scope; none while nobody is signed in.
    const std::optional<UserScope> &scope() const { return m_scope; }

private:
    void sessionChanged(const std::optional<AppSession> &session);
    QCoro::Task<> reload();

    std::shared_ptr<LanguageStorage> m_storage;
    std::optional<UserScope> m_scope;
    // Counts reloads and choices: a reload whose answer arrives after a newer
    // reload started or after a choice was made is out of date and dropped.
    std::uint64_t m_generation = 0;
    // Expires with the controller; pending reloads check it before touching it.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
