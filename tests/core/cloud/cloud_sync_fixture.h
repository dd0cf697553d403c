// Shared fixture of the cloud sync tests against the backend stand-in: a
// local database in a temporary folder, a backend client and the sync
// service on a fake clock, sign-in as a technician or the operator, the
// network switched off and on through the stand-in's fault injection, and
// reads of the local queues and of the cloud rows.
#pragma once

#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/supabase_storage_service.h"
#include "core/database/app_database.h"

#include "cloud_sync_sign_in.h"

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

// Whether the cloud holds the value that was sent: the cloud answers
// date-times without milliseconds, so those compare as instants.
inline bool sameWireValue(const QJsonValue &sent, const QJsonValue &stored)
{
    if (sent.isString() && stored.isString()) {
        const QDateTime a = QDateTime::fromString(sent.toString(), Qt::ISODateWithMs);
        const QDateTime b = QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
        if (a.isValid() && b.isValid()) {
            return a == b;
        }
    }
    if (sent.isDouble() && stored.isDouble()) {
        return sent.toDouble() == stored.toDouble();
    }
    return sent == stored;
}

// The keys of sent whose value the cloud row does not hold.
inline QStringList differingKeys(const QJsonObject &sent, const QJsonObject &stored)
{
    QStringList keys;
    for (auto it = sent.begin(); it != sent.end(); ++it) {
        if (!sameWireValue(it.value(), stored.value(it.key()))) {
            keys << it.key();
        }
    }
    return keys;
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

    // The office writes every table of its company; the tests of the push
    // path and its queue push as the office.
    void signInOffice()
    {
        ASSERT_EQ(awaitTask(signInService(service, kCompany,
                                          QString::fromStdString(devbackend_testing::officeEmail("ACME")),
                                          QStringLiteral("office-pass-ACME"))),
                  CloudSessionState::active);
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
        ASSERT_EQ(
            awaitTask(signInService(service, std::nullopt, QString::fromStdString(api().env().operatorEmail),
                                    QString::fromStdString(api().env().operatorPassword))),
            CloudSessionState::active);
    }

    // Every request to the tables and procedures loses its connection until
    // goOnline(); sign-in and functions still answer.
    void goOffline(const std::string &path = "/rest/v1/*")
    {
        api().injectFault(
            QJsonObject{{"path", QString::fromStdString(path)}, {"drop", true}, {"count", 1000000}});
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
        const auto result =
            operatorApi().get("/rest/v1/" + table.toStdString() + "?id=eq." + std::to_string(id));
        EXPECT_EQ(result.status, 200) << result.body;
        return result.array().isEmpty() ? QJsonObject() : result.array().first().toObject();
    }

    // The object's bytes and content type as the operator downloads it; the
    // status of the download address when there is none.
    struct StoredObject {
        int status = 0;
        QByteArray bytes;
        std::string contentType;
    };
    StoredObject storedObject(const QString &bucketId, const QString &path)
    {
        const auto answer =
            operatorApi().post("/functions/v1/vantoro-files",
                               QJsonObject{{"action", "download-url"}, {"bucket", bucketId}, {"path", path}});
        if (answer.status != 200) {
            return {answer.status, {}, {}};
        }
        const auto object =
            operatorApi().sendUrl("GET", answer.object().value("url").toString().toStdString());
        const auto type = object.headers.find("Content-Type");
        return {object.status, QByteArray::fromStdString(object.body),
                type == object.headers.end() ? std::string() : type->second};
    }

    // Requests of a method and path in the stand-in's log; with accepted,
    // only those it answered with success.
    int loggedRequests(const std::string &method, const std::string &path, bool accepted = false)
    {
        int count = 0;
        for (const QJsonValue &entry : api().requestLog()) {
            const QJsonObject request = entry.toObject();
            const int status = request.value("status").toInt();
            count += request.value("method").toString().toStdString() == method &&
                     request.value("path").toString().toStdString() == path &&
                     (!accepted || (status >= 200 && status < 300));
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
    // Runs the event loop until the condition holds (checked every
    // millisecond, without the sleeps of QTest::qWaitFor) or the time-out
    // passes; returns the condition.
    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
    {
        if (condition()) {
            return true;
        }
        QEventLoop loop;
        QTimer check;
        check.setSingleShot(true);
        // Re-armed only after the check: a condition that runs an event loop
        // of its own (a database read) must not be entered again from it.
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (condition()) {
                loop.quit();
            } else {
                check.start(1);
            }
        });
        check.start(1);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        return condition();
    }
    // Runs passes of a device's file queue (transfers queued during a pass
    // wait for the next one) until it is empty.
    static bool sendQueuedFiles(SupabaseStorageService &queue)
    {
        return waitUntil([&] {
            if (queue.isProcessing()) {
                return false;
            }
            awaitTask(queue.processQueue());
            return awaitTask(queue.database()->select(PendingUploadsTable()).get()).isEmpty();
        });
    }
    // Waits until the retry's run has armed the next one.
    bool waitForRearm()
    {
        return waitUntil([&] { return clock.activeTimerCount() > 0; });
    }

    FakeClock clock{QDateTime::currentDateTime()};
    FakeCredentialStore store;
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<CloudSyncService> service;
};

} // namespace cloud_sync_testing
