#include "platform/keychain_credential_store.h"

#include <QDebug>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace {

// Jobs are deleted later rather than by the keychain itself, so the coroutine
// that awaited a job's finished signal may still read its result.
struct DeleteLater {
    void operator()(QObject *o) const { o->deleteLater(); }
};
template <typename Job> using JobPtr = std::unique_ptr<Job, DeleteLater>;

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

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : m_service(std::move(service)) {}

void KeychainCredentialStore::fallBack(const QString &reason)
{
    m_fallback = true;
    qWarning().noquote() << QStringLiteral(
                                "[Credenziali] archivio protetto del sistema non disponibile (%1): "
                                "le credenziali restano solo in memoria fino alla chiusura.")
                                .arg(reason);
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    if (!m_fallback) {
        auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
        const QKeychain::Error error = co_await run(job.get());
        if (error == QKeychain::NoError) {
            co_return job->textData();
        }
        if (error == QKeychain::EntryNotFound) {
            co_return std::nullopt;
        }
        fallBack(job->errorString());
    }
    co_return co_await m_memory.read(key);
}

QCoro::Task<void> KeychainCredentialStore::write(QString key, QString value)
{
    if (!m_fallback) {
        auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
        job->setTextData(value);
        const QKeychain::Error error = co_await run(job.get());
        if (error == QKeychain::NoError) {
            co_return;
        }
        fallBack(job->errorString());
    }
    co_await m_memory.write(key, value);
}

QCoro::Task<void> KeychainCredentialStore::remove(QString key)
{
    if (!m_fallback) {
        auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
        const QKeychain::Error error = co_await run(job.get());
        if (error == QKeychain::NoError || error == QKeychain::EntryNotFound) {
            co_return;
        }
        fallBack(job->errorString());
    }
    co_await m_memory.remove(key);
}
