// The language controller's reloads and choices.
#include "core/i18n/language_controller.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/language_providers.h"
#include "core/session/session_providers.h"

void LanguageController::attach(Ref ref)
{
    m_storage = ref.read(languageStorageProvider);
    ref.listen(sessionProvider,
               [this](const std::optional<AppSession> &session) { sessionChanged(session); });
    m_scope = UserScope::of(ref.read(sessionProvider));
    UncaughtErrors::runDetached(reload());
}

void LanguageController::sessionChanged(const std::optional<AppSession> &session)
{
    std::optional<UserScope> scope = UserScope::of(session);
    if (scope == m_scope) {
        return;
    }
    m_scope = std::move(scope);
    UncaughtErrors::runDetached(reload());
}

QCoro::Task<> LanguageController::reload()
{
    const std::uint64_t generation = ++m_generation;
    const std::weak_ptr<char> alive = m_alive;
    // Held by the task: the storage stays while the answer is awaited.
    const std::shared_ptr<LanguageStorage> storage = m_storage;
    LanguagePreference preference =
        m_scope ? co_await storage->load(*m_scope) : co_await storage->loadLastUsed();
    // A user who has not chosen a language of their own keeps the one the
    // login page showed (the device's last-used choice) until they choose.
    if (m_scope && !preference.language) {
        preference = co_await storage->loadLastUsed();
    }
    if (alive.expired() || generation != m_generation) {
        co_return;
    }
    setState(preference);
}

void LanguageController::select(std::optional<AppLanguage> language)
{
    ++m_generation;
    const LanguagePreference preference{language};
    setState(preference);
    if (m_scope) {
        m_storage->save(*m_scope, preference);
    } else {
        m_storage->saveLastUsed(preference);
    }
}
