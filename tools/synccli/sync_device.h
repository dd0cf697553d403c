// One installation of the program as the command-line runner, the sync
// integration tests and the sync benchmark drive it: a local database file,
// a backend client signed in as one user, and the cloud sync service over
// both. It opens the database exactly as the program does and signs in the
// way the program's sign-in does (provision the backend account, then the
// password sign-in with the e-mail the backend answers).
//
// Not for the program itself: it keeps the backend session in memory only,
// and it has a file queue only when given a documents folder (without one,
// pulled rows queue no downloads).
#pragma once

#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"
#include "platform/credential_store.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>
#include <optional>
#include <qcoro/qcorotask.h>

// Keeps the backend session of one runner in memory for its lifetime.
class MemoryCredentialStore final : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = m_values.constFind(key);
        co_return it == m_values.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> m_values;
};

class SyncDevice {
public:
    // A user of one company, or the operator (no company code).
    struct Account {
        std::optional<QString> companyCode;
        QString email;
        QString password;
    };

    SyncDevice(const QString &databasePath, const QUrl &backendUrl, const QString &publishableKey,
               const std::optional<QString> &documentsDir = std::nullopt);
    ~SyncDevice();
    SyncDevice(const SyncDevice &) = delete;
    SyncDevice &operator=(const SyncDevice &) = delete;

    const std::shared_ptr<AppDatabase> &database() const { return m_database; }
    BackendClient &backend() { return *m_backend; }
    const std::shared_ptr<BackendClient> &backendClient() const { return m_backend; }
    // The signed-in user's company code; none for the operator or before the sign-in.
    std::optional<QString> companyCode() const { return m_account ? m_account->companyCode : std::nullopt; }
    CloudSyncService &sync() { return *m_sync; }
    // Null without a documents folder.
    const std::shared_ptr<SupabaseStorageService> &fileQueue() const { return m_files; }

    // Opens the file (creating or upgrading it as the program does) and
    // answers its schema version.
    QCoro::Task<int> open();
    // Signs in; a refusal or an unreachable backend fails the task.
    QCoro::Task<void> signIn(Account account);
    // The sync the periodic tick runs for the signed-in role: the company's
    // full sync, or the operator's companies sync.
    QCoro::Task<void> runSync();
    QCoro::Task<void> runPushQueue();
    // Without a documents folder nothing. Otherwise waits for a pass of the
    // file queue that is under way (one the sync's pulls started) and runs
    // one more, so every transfer queued so far has had its attempt.
    QCoro::Task<void> runFileQueue();

    // One watch stream on every table a sync writes; onEmit runs at each
    // emission (also the first one of each stream, when it starts).
    std::vector<Subscription> watchSyncedTables(const std::function<void()> &onEmit);

private:
    MemoryCredentialStore m_store;
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<BackendClient> m_backend;
    std::shared_ptr<SupabaseStorageService> m_files;
    std::shared_ptr<CloudSyncService> m_sync;
    std::optional<Account> m_account;
};
