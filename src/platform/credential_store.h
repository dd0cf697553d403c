// The protected credential store of the current user: small secrets (the
// backend session, remembered sign-in credentials) kept by the operating
// system's keychain. Never backed by a plain file; tests use a fake.
#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

// A store that could not do what was asked (its service did not answer).
class CredentialStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The value stored under key, or nullopt when there is none.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing a key that holds nothing is not an error.
    virtual QCoro::Task<void> remove(QString key) = 0;

    // The process-wide store: the desktop keychain, with memory standing in for
    // each call it fails (fallback_credential_store.h), unless a test
    // replaced it.
    static CredentialStore &instance();
    // Replaces the process-wide store (nullptr restores the desktop one). The
    // caller keeps ownership and must outlive its use.
    static void setInstance(CredentialStore *store);
};
