// Shared fixture of the cloud sync tests against the backend stand-in: a
// local database in a temporary folder, a backend client and the sync
// service on a fake clock, sign-in as a technician or the operator, the
// network switched off and on through the stand-in's fault injection, and
// reads of the local queues and of the cloud rows.
#pragma once

#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_sync_service.h"
#include "core/database/app_database.h"

#include "devbackend/devbackend_fixture.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_credential_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace cloud_sync_testing {

inline const QString kCompany = QStringLiteral("ACME");

// provision-user, then the password sign-in with the e-mail it answers, as
// the program's sign-in does; then the service holds the credentials.
inline QCoro::Task<CloudSessionState> signInService(std::shared_ptr<CloudSyncService> service,
                                                    std::optional<QString> companyCode, QString email,
                                                    QString password)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    if (companyCode) {
        body.insert(QStringLiteral("companyCode"), *companyCode);
    }
    const FunctionResponse provisioned = co_await service->backendClient().invokeFunction("provision-user", body);
    co_await service->backendClient().signInWithPassword(
        provisioned.data.toObject().value(QStringLiteral("authEmail")).toString(), password);
    co_return co_await service->startCloudSession(companyCode, email, password);
}

class CloudSyncFixture : public devbackend_testing::DevBackendTest {
protected:
    void prepare() override
    {
        seedCompany("ACME", 1000);
        ASSERT_TRUE(dir.isValid());
        open();
    }

    // A new database object, client and service over the same files, as
    // after a restart of the program.
    void open()
    {
        service.reset();
        client.reset();
        database.reset();
        database = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("vantoro.sqlite")));
        client = std::make_shared<BackendClient>(QUrl(QString::fromStdString(api().env().url)),
                                                 QString::fromStdString(api().env().publishableKey), store);
        client->setRequestTimeout(std::chrono::seconds(5));
        service = CloudSyncService::create(client, database);
    }

    void signInTechnician()
    {
        ASSERT_EQ(awaitTask(signInService(service, kCompany,
                                          QString::fromStdString(devbackend_testing::technicianEmail("ACME")),
                                          QStringLiteral("technician-pass-ACME"))),
                  CloudSessionState::active);
    }
    void signInOperator()
    {
        ASSERT_EQ(awaitTask(signInService(service, std::nullopt, QString::fromStdString(api().env().operatorEmail),
                                          QString::fromStdString(api().env().operatorPassword))),
                  CloudSessionState::active);
    }

    // Every request to the tables and procedures loses its connection until
    // goOnline(); sign-in and functions still answer.
    void goOffline(const std::string &path = "/rest/v1/*")
    {
        api().injectFault(QJsonObject{{"path", QString::fromStdString(path)}, {"drop", true}, {"count", 1000000}});
    }
    void goOnline() { api().del("/__control/faults"); }

    QList<PendingPush> queuedPushes()
    {
        const PendingPushesTable t;
        auto query = database->select(t);
        query.orderBy(QList<OrderingTerm>() << t.id.asc());
        return awaitTask(query.get());
    }
    QList<PendingDeletion> queuedDeletions()
    {
        const PendingDeletionsTable t;
        auto query = database->select(t);
        query.orderBy(QList<OrderingTerm>() << t.id.asc());
        return awaitTask(query.get());
    }
    static QJsonObject payloadOf(const PendingPush &row)
    {
        return QJsonDocument::fromJson(row.payloadJson.toUtf8()).object();
    }

    // The cloud row as the operator reads it, or an empty object.
    QJsonObject cloudRow(const QString &table, qint64 id)
    {
        const auto result = operatorApi().get("/rest/v1/" + table.toStdString() + "?id=eq." + std::to_string(id));
        EXPECT_EQ(result.status, 200) << result.body;
        return result.array().isEmpty() ? QJsonObject() : result.array().first().toObject();
    }

    // Upserts the stand-in answered since the last call, by path.
    int loggedRequests(const std::string &method, const std::string &path)
    {
        int count = 0;
        for (const QJsonValue &entry : api().requestLog()) {
            const QJsonObject request = entry.toObject();
            count += request.value("method").toString().toStdString() == method &&
                     request.value("path").toString().toStdString() == path;
        }
        return count;
    }

    // Moves the fake clock second by second until the quick retry fires and
    // returns the seconds it took (0 when it did not fire within a minute).
    int fireQuickRetry()
    {
        for (int seconds = 1; seconds <= 60; ++seconds) {
            clock.advanceSecs(1);
            if (clock.activeTimerCount() == 0) {
                return seconds;
            }
        }
        return 0;
    }
    // Waits (on real time, briefly) until the retry's run has armed the next one.
    bool waitForRearm() { return QTest::qWaitFor([&] { return clock.activeTimerCount() > 0; }, 10000); }

    FakeClock clock{QDateTime::currentDateTime()};
    FakeCredentialStore store;
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<CloudSyncService> service;
};

} // namespace cloud_sync_testing
