/*
 * Keeps credentials in a hash owned by the object; no call waits on anything, an unknown key reads
 * as none, and removing one does nothing.
 */
#include "platform/memory_credential_store.h"

QCoro::Task<std::optional<QString>> MemoryCredentialStore::read(QString key)
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) {
        co_return std::nullopt;
    }
    co_return *it;
}

QCoro::Task<void> MemoryCredentialStore::write(QString key, QString value)
{
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemoryCredentialStore::remove(QString key)
{
    m_values.remove(key);
    co_return;
}
