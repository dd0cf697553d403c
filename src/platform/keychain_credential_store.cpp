#include "platform/keychain_credential_store.h"

#include "core/utils/delete_later.h"

#include <memory>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace {

// Jobs are deleted later rather than by the keychain itself, so the coroutine
// that awaited a job's finished signal may still read its result.
template <typename Job> using JobPtr = DeleteLaterPtr<Job>;

template <typename Job> JobPtr<Job> makeJob(const QString &service, const QString &key)
{
    JobPtr<Job> job(new Job(service));
    job->setAutoDelete(false);
    // The keychain library's "insecure fallback" writes secrets to a settings
    // file in clear; it must stay off.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

QCoro::Task<QKeychain::Error> run(QKeychain::Job *job)
{
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error();
}

[[noreturn]] void keychainFailed(const QKeychain::Job &job)
{
    throw CredentialStoreError(job.errorString().toStdString());
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : m_service(std::move(service)) {}

// Each call uses the service name before it first suspends, and only its own
// job after.

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    const QKeychain::Error error = co_await run(job.get());
    if (error == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (error != QKeychain::NoError) {
        keychainFailed(*job);
    }
    co_return job->textData();
}

QCoro::Task<void> KeychainCredentialStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    if (co_await run(job.get()) != QKeychain::NoError) {
        keychainFailed(*job);
    }
}

QCoro::Task<void> KeychainCredentialStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    const QKeychain::Error error = co_await run(job.get());
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
        keychainFailed(*job);
    }
}
