// The desktop credential store over the system keychain (QtKeychain). Where
// no keychain service answers (no session bus or secret service, as on build
// machines) it falls back, once and with a logged warning, to an in-memory
// store: secrets then last until the process ends and are never written to a
// plain file.
#pragma once

#include "platform/memory_credential_store.h"

class KeychainCredentialStore final : public CredentialStore {
public:
    // service names the entries of this program in the keychain.
    explicit KeychainCredentialStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // True once the keychain failed and the in-memory store took over.
    bool usesMemoryFallback() const { return m_fallback; }

private:
    void fallBack(const QString &reason);

    QString m_service;
    bool m_fallback = false;
    MemoryCredentialStore m_memory;
};
