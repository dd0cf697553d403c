// A credential store in front of another (the system keychain) that decides
// per call: every call tries the primary store first; when it fails, that
// call alone is served from memory, and the first such failure is logged
// once. Values written or removed in memory while the primary failed are
// newer than what the primary holds, so reads give them until a later write
// or removal reaches the primary. Memory never reaches the disk: what only
// memory holds is gone when the process ends.
#pragma once

#include "platform/credential_store.h"

#include <memory>

class FallbackCredentialStore final : public CredentialStore {
public:
    // primary must outlive this store and its tasks.
    explicit FallbackCredentialStore(CredentialStore &primary);
    ~FallbackCredentialStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // What the calls that met a failing primary left (defined with the calls).
    struct Memory;

private:
    CredentialStore &m_primary;
    // Shared with the tasks, which may end after this store.
    std::shared_ptr<Memory> m_memory;
};
