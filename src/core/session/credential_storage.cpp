// Reading and writing the remembered credentials, key by key.
#include "core/session/credential_storage.h"

#include "core/session/operator_account.h"

QCoro::Task<std::optional<SavedCredentials>> CredentialStorage::load()
{
    // Copied into the coroutine's frame, because m_store is out of reach if this object goes while
    // the task is suspended.
    CredentialStore *store = m_store;
    const std::optional<QString> email = co_await store->read(kEmailKey);
    const std::optional<QString> password = co_await store->read(kPasswordKey);
    // Half a pair is useless for a sign-in, so the company code is not even read then.
    if (!email || !password) {
        co_return std::nullopt;
    }
    const std::optional<QString> companyCode = co_await store->read(kCompanyCodeKey);
    co_return SavedCredentials{*email, *password, companyCode};
}

QCoro::Task<void> CredentialStorage::save(std::optional<QString> companyCode, QString email, QString password)
{
    CredentialStore *store = m_store;
    if (OperatorAccount::isOperatorEmail(email)) {
        // The temporary lives until the awaited clear() has ended.
        co_await CredentialStorage(*store).clear();
        co_return;
    }
    co_await store->write(kEmailKey, email.trimmed());
    co_await store->write(kPasswordKey, password);
    // A code of blanks only trims to empty and removes the key; otherwise an earlier company's
    // code would stay beside the new e-mail.
    const QString code = companyCode ? companyCode->trimmed() : QString();
    if (code.isEmpty()) {
        co_await store->remove(kCompanyCodeKey);
    } else {
        co_await store->write(kCompanyCodeKey, code);
    }
}

QCoro::Task<void> CredentialStorage::clear()
{
    CredentialStore *store = m_store;
    co_await store->remove(kEmailKey);
    co_await store->remove(kPasswordKey);
    co_await store->remove(kCompanyCodeKey);
}
