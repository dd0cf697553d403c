#include "platform/fallback_credential_store.h"

#include <QDebug>
#include <QHash>
#include <functional>

struct FallbackCredentialStore::Memory {
    // The values of the calls the primary failed; nullopt for a removal.
    QHash<QString, std::optional<QString>> values;
    bool failureLogged = false;

    void primaryFailed(const std::exception &error)
    {
        if (failureLogged) {
            return;
        }
        failureLogged = true;
        qWarning().noquote() << QStringLiteral(
                                    "[Credenziali] archivio protetto del sistema non disponibile (%1): ogni "
                                    "operazione lo riprova; ciò che non vi si può salvare resta solo in "
                                    "memoria fino alla chiusura.")
                                    .arg(QString::fromUtf8(error.what()));
    }
};

namespace {

// Makes a change on the primary store; when that fails, memory holds `value`
// (nullopt: removed) for key instead, until a change reaches the primary.
QCoro::Task<void> change(std::shared_ptr<FallbackCredentialStore::Memory> memory,
                         std::function<QCoro::Task<void>()> onPrimary, QString key,
                         std::optional<QString> value)
{
    bool reached = false;
    try {
        co_await onPrimary();
        reached = true;
    } catch (const std::exception &error) {
        memory->primaryFailed(error);
    }
    if (reached) {
        memory->values.remove(key);
    } else {
        memory->values.insert(key, value);
    }
}

} // namespace

FallbackCredentialStore::FallbackCredentialStore(CredentialStore &primary)
    : m_primary(primary), m_memory(std::make_shared<Memory>())
{
}

FallbackCredentialStore::~FallbackCredentialStore() = default;

// Each call reaches the primary store before it first suspends, and only the
// shared memory after.

QCoro::Task<std::optional<QString>> FallbackCredentialStore::read(QString key)
{
    const std::shared_ptr<Memory> memory = m_memory;
    std::optional<QString> stored;
    try {
        stored = co_await m_primary.read(key);
    } catch (const std::exception &error) {
        memory->primaryFailed(error);
    }
    if (memory->values.contains(key)) {
        co_return memory->values.value(key);
    }
    co_return stored;
}

QCoro::Task<void> FallbackCredentialStore::write(QString key, QString value)
{
    return change(
        m_memory, [&primary = m_primary, key, value] { return primary.write(key, value); }, key, value);
}

QCoro::Task<void> FallbackCredentialStore::remove(QString key)
{
    return change(
        m_memory, [&primary = m_primary, key] { return primary.remove(key); }, key, std::nullopt);
}
