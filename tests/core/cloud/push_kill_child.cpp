// The child process of the kill test: writes client rows to a local
// database and pushes each without waiting, as a repository does, until it
// is killed. After each write it prints "saved <id> <version>" once the
// write is durable: its push has queued it (or already delivered it).
//
//   push_kill_child <database file> <backend url> <publishable key>
//                   <company code> <e-mail> <password> <seed>
//
// Prints "ready" after the sign-in; ends by itself after a minute.
#include "core/cloud/cloud_sync_service.h"
#include "core/database/app_database.h"
#include "core/diagnostics/uncaught_errors.h"
#include "platform/clock.h"
#include "support/fake_credential_store.h"

#include "cloud_sync_sign_in.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>

namespace {

// The version of the row's queued payload, or -1 when none is queued.
QCoro::Task<qint64> queuedVersion(std::shared_ptr<AppDatabase> database, qint64 id)
{
    const PendingPushesTable t;
    auto query = database->select(t);
    query.where(t.targetTableName.equals(QStringLiteral("clients")) && t.recordId.equals(id));
    const std::optional<PendingPush> row = co_await query.getSingleOrNull();
    if (!row) {
        co_return -1;
    }
    co_return QJsonDocument::fromJson(row->payloadJson.toUtf8()).object().value("notice_hours").toInteger();
}

QCoro::Task<> pushAndMark(QCoro::Task<bool> push, std::shared_ptr<bool> done)
{
    co_await std::move(push);
    *done = true;
}

QCoro::Task<> run(QStringList args)
{
    const auto database = std::make_shared<AppDatabase>(args[1]);
    static FakeCredentialStore store;
    const auto client = std::make_shared<BackendClient>(QUrl(args[2]), args[3], store);
    const auto service = CloudSyncService::create(client, database);
    // The first statement creates the database file; done before "ready" so
    // the kill meets the writes, not the creation.
    co_await database->customSelect(QStringLiteral("SELECT 1"));
    const CloudSessionState state =
        co_await cloud_sync_testing::signInService(service, args[4], args[5], args[6]);
    if (state != CloudSessionState::active) {
        std::fprintf(stderr, "sign-in failed\n");
        QCoreApplication::exit(2);
        co_return;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    QRandomGenerator random(args[7].toUInt());
    for (qint64 version = 1;; ++version) {
        const qint64 id = 6000 + random.bounded(20);
        Client row{.id = id,
                   .companyCode = args[4],
                   .name = QStringLiteral("Cliente %1").arg(id),
                   .noticeHours = version,
                   .notes = QStringLiteral("v%1").arg(version),
                   .createdAt = QDateTime::currentDateTime()};
        co_await database->insertOrUpdate(row);
        const ClientsTable clients;
        auto reread = database->select(clients);
        reread.where(clients.id.equals(id));
        const Client written = co_await reread.getSingle();

        const auto done = std::make_shared<bool>(false);
        UncaughtErrors::runDetached(pushAndMark(service->pushClient(written), done));
        for (;;) {
            if (*done) {
                break;
            }
            const qint64 queued = co_await queuedVersion(database, id);
            if (queued >= version) {
                break;
            }
            co_await Clock::instance().delay(2);
        }
        std::printf("saved %lld %lld\n", static_cast<long long>(id), static_cast<long long>(version));
        std::fflush(stdout);
        co_await Clock::instance().delay(random.bounded(20));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8) {
        std::fprintf(stderr, "usage: push_kill_child <db> <url> <key> <company> <email> <password> <seed>\n");
        return 2;
    }
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    UncaughtErrors::runDetached(run(args));
    return app.exec();
}
