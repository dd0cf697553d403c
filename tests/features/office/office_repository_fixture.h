// Shared fixture of the office repository tests: a local database and a
// documents folder in a temporary folder, and the cloud sync and file queue
// pointed at an address where nothing answers, so that every push and
// upload waits in the local queues, where the tests read what was sent.
#pragma once

#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_files.h"
#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"
#include "core/database/database_test_support.h"
#include "support/await_task.h"
#include "support/fake_credential_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace office_testing {

inline const QString kCompany = QStringLiteral("ACME");

class OfficeRepositoryTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Let file-queue passes that are still trying the network end before
        // the folder goes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !storage->isProcessing(); }));
    }

    // All rows of a table by id, leaving out the sample company a new
    // database file is seeded with.
    template <typename Table> QList<typename Table::Row> rows()
    {
        const Table t;
        auto query = database->select(t);
        if constexpr (requires { t.companyCode; }) {
            query.where(t.companyCode.notEquals(QStringLiteral("DEMO")));
        }
        query.orderBy({t.id.asc()});
        return awaitTask(query.get());
    }
    template <typename Table> std::optional<typename Table::Row> row(qint64 id)
    {
        const Table t;
        return awaitTask(database->select(t).where(t.id.equals(id)).getSingleOrNull());
    }

    // The payload queued for the row, once a push has reached the queue and
    // (for pushes merged into one queued payload) the payload shows what the
    // test waits for.
    std::optional<QJsonObject> queuedPush(const QString &table, qint64 id,
                                          const std::function<bool(const QJsonObject &)> &complete = {})
    {
        const PendingPushesTable t;
        std::optional<QJsonObject> payload;
        // The outcome is the payload found (or none).
        (void)QTest::qWaitFor([&] {
            const auto queued = awaitTask(database->select(t)
                                              .where(t.targetTableName.equals(table) && t.recordId.equals(id))
                                              .getSingleOrNull());
            if (queued) {
                const QJsonObject object = QJsonDocument::fromJson(queued->payloadJson.toUtf8()).object();
                if (!complete || complete(object)) {
                    payload = object;
                }
            }
            return payload.has_value();
        });
        return payload;
    }
    // Whether a cloud deletion of the row was queued, waiting for it.
    bool deletionQueued(const QString &table, qint64 id)
    {
        const PendingDeletionsTable t;
        return QTest::qWaitFor([&] {
            return awaitTask(database->select(t)
                                 .where(t.targetTableName.equals(table) && t.remoteRecordId.equals(id))
                                 .getSingleOrNull())
                .has_value();
        });
    }
    // Empties the push queue, so that the next push of a row shows its own
    // payload rather than one merged over an earlier one.
    void clearPushQueue()
    {
        const PendingPushesTable t;
        awaitTask(database->deleteWhere(t, SqlExpr()));
    }

    QTemporaryDir dir;
    QString documents = dir.filePath(QStringLiteral("documents"));
    FakeCredentialStore credentials;
    std::shared_ptr<AppDatabase> database =
        std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("vantoro.sqlite")));
    // Port 1 on the loopback refuses every connection at once.
    std::shared_ptr<BackendClient> backend = std::make_shared<BackendClient>(
        QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("key"), credentials);
    std::shared_ptr<CloudSyncService> cloud = CloudSyncService::create(backend, database);
    std::shared_ptr<SupabaseStorageService> storage =
        std::make_shared<SupabaseStorageService>(database, CloudFiles::forBackend(backend), documents);
};

} // namespace office_testing
