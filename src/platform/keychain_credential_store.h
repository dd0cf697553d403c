// The credential store over the system keychain (QtKeychain). A keychain that
// does not answer (no session bus or secret service, as on build machines)
// fails the call's task with CredentialStoreError; the desktop store puts
// FallbackCredentialStore in front of this one, which then keeps the value in
// memory for that call.
#pragma once

#include "platform/credential_store.h"

class KeychainCredentialStore final : public CredentialStore {
public:
    // service names the entries of this program in the keychain.
    explicit KeychainCredentialStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};
