// Remembered sign-in credentials in the protected credential store of the
// operating-system user (platform/credential_store.h), under three keys:
// "saved_login_email", "saved_login_password" and "saved_login_company_code".
// The password is kept only there, never in a file or a log line.
//
// The operator's credentials are never remembered: saving them forgets
// whatever was remembered instead.
//
// Failures of the store travel through the returned tasks.
#pragma once

#include "core/session/saved_credentials.h"
#include "platform/credential_store.h"

#include <QCoro/QCoroTask>

#include <optional>

class CredentialStorage {
public:
    static inline const QString kEmailKey = QStringLiteral("saved_login_email");
    static inline const QString kPasswordKey = QStringLiteral("saved_login_password");
    static inline const QString kCompanyCodeKey = QStringLiteral("saved_login_company_code");

    // store must outlive the tasks; this object need not (the tasks touch it
    // only before they first suspend).
    explicit CredentialStorage(CredentialStore &store = CredentialStore::instance()) : m_store(&store) {}

    // The remembered credentials, or none unless both the e-mail and the
    // password are stored.
    QCoro::Task<std::optional<SavedCredentials>> load();
    // Writes the e-mail (trimmed), then the password, then the company code
    // (trimmed) or, when it is absent or empty, removes the company-code key;
    // each step ends before the next starts. For the operator's e-mail it
    // clears instead.
    QCoro::Task<void> save(std::optional<QString> companyCode, QString email, QString password);
    // Removes the three keys, the e-mail first.
    QCoro::Task<void> clear();

private:
    CredentialStore *m_store;
};
