// The ticket repository against the backend stand-in: the life of a ticket
// as a table of cases (what each write stores here and what reaches the
// cloud), the watches, and a ticket between two devices: written on a
// client's device, answered and closed on the office's, both through the
// sync's pull.
#include "core/cloud/cloud_sync_fixture.h"

#include "core/tickets/ticket_repository_impl.h"
#include "sync_device.h"
#include "ticket_test_support.h"

#include "core/database/sql/sql_exceptions.h"

using namespace cloud_sync_testing;
using namespace ticket_testing;

namespace {

// The client that seedCompany("ACME", 1000) creates.
constexpr qint64 kClientId = 1002;

class TicketsSyncTest : public CloudSyncFixture {
protected:
    void prepare() override
    {
        CloudSyncFixture::prepare();
        repository = std::make_shared<TicketRepositoryImpl>(database, service);
        addLocalClient(kClientId, kCompany);
        signInOffice();
        // The seeding wrote rows too: count only the program's requests.
        api().send("DELETE", "/__control/requests", {}, {}, false);
    }
    void TearDown() override
    {
        // The pushes the repository started end before the stand-in is reset.
        EXPECT_TRUE(waitUntil([&] { return repository.use_count() == 1 && queuedPushes().isEmpty(); }));
    }

    void addLocalClient(qint64 id, const QString &company)
    {
        awaitTask(database->insert(
            ClientsCompanion::insert(QStringLiteral("Cliente %1").arg(id), {.id = id, .companyCode = company})));
    }
    // A ticket written straight into the local table, with its creation time.
    qint64 addTicket(const QString &company, qint64 clientId, const QDateTime &createdAt,
                     TicketStatus status = TicketStatus::open)
    {
        return awaitTask(database->insert(TicketsCompanion::insert(
            clientId, QStringLiteral("Ticket"), QStringLiteral("Descrizione"),
            {.companyCode = company, .status = status, .createdAt = createdAt})));
    }
    std::optional<Ticket> localTicket(qint64 id)
    {
        const TicketsTable t;
        return awaitTask(database->select(t).where(t.id.equals(id)).getSingleOrNull());
    }
    QList<TicketMessage> localMessages(qint64 ticketId)
    {
        return firstValue(repository->watchMessages(ticketId)).value_or(QList<TicketMessage>());
    }
    // Waits until nothing waits to be sent and the cloud row passes the check.
    bool cloudHolds(const QString &table, qint64 id, const std::function<bool(const QJsonObject &)> &accept)
    {
        return waitUntil([&] { return queuedPushes().isEmpty() && accept(cloudRow(table, id)); });
    }

    std::shared_ptr<TicketRepositoryImpl> repository;
};

QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, 0), Qt::LocalTime);
}

QList<qint64> idsOf(const QList<Ticket> &tickets)
{
    QList<qint64> ids;
    for (const Ticket &ticket : tickets) {
        ids.append(ticket.id);
    }
    return ids;
}

TEST_F(TicketsSyncTest, TheLifeOfATicketHereAndInTheCloud)
{
    using S = TicketStatus;
    using M = TicketMessageSender;
    // Messages written in order on a ticket created by the client; the
    // status stored and in the cloud afterwards; whether the ticket row was
    // sent again by the last message.
    struct Case {
        const char *what;
        S startingStatus;
        QList<M> senders;
        S expected;
    };
    const Case cases[] = {
        {"an office message on an open ticket", S::open, {M::office}, S::inProgress},
        {"a second office message keeps it in progress", S::open, {M::office, M::office}, S::inProgress},
        {"an office message on a closed ticket", S::closed, {M::office}, S::closed},
        {"a client message on a ticket in progress", S::inProgress, {M::client}, S::inProgress},
        {"a client message on an open ticket", S::open, {M::client}, S::open},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = awaitTask(
            repository->createTicket(kClientId, QStringLiteral("Topi nel magazzino"), QStringLiteral("Topi")));

        // The new ticket: open, the description as the client's first
        // message, both rows in the cloud with the company code.
        const std::optional<Ticket> created = localTicket(id);
        ASSERT_TRUE(created);
        EXPECT_EQ(created->status, S::open);
        EXPECT_EQ(created->companyCode, kCompany);
        EXPECT_EQ(created->title, QStringLiteral("Topi"));
        const QList<TicketMessage> first = localMessages(id);
        ASSERT_EQ(first.size(), 1);
        EXPECT_EQ(first[0].sender, M::client);
        EXPECT_EQ(first[0].message, QStringLiteral("Topi nel magazzino"));
        EXPECT_TRUE(cloudHolds("tickets", id, [](const QJsonObject &row) {
            return row.value("status").toString() == "open" && row.value("company_code").toString() == "ACME";
        }));
        EXPECT_TRUE(cloudHolds("ticket_messages", first[0].id, [](const QJsonObject &row) {
            return row.value("company_code").toString() == "ACME" && row.value("sender").toString() == "client";
        }));

        if (c.startingStatus != S::open) {
            awaitTask(repository->updateStatus(id, c.startingStatus));
        }
        for (const M sender : c.senders) {
            ASSERT_TRUE(waitUntil([&] { return queuedPushes().isEmpty(); }));
            awaitTask(repository->sendMessage(sender, QStringLiteral("Messaggio"), id));
        }
        EXPECT_EQ(localTicket(id)->status, c.expected);
        const QString expected = toName(c.expected);
        EXPECT_TRUE(cloudHolds("tickets", id, [&](const QJsonObject &row) {
            return row.value("status").toString() == expected;
        }));

        const QList<TicketMessage> thread = localMessages(id);
        ASSERT_EQ(thread.size(), 1 + c.senders.size());
        EXPECT_EQ(thread.last().sender, c.senders.last());
        EXPECT_TRUE(cloudHolds("ticket_messages", thread.last().id, [&](const QJsonObject &row) {
            return row.value("ticket_id").toInteger() == id && row.value("company_code").toString() == "ACME";
        }));
    }
}

TEST_F(TicketsSyncTest, WritesThatFindNoRowStoreNothing)
{
    // A message to a ticket that does not exist.
    EXPECT_THROW(awaitTask(repository->sendMessage(TicketMessageSender::office, QStringLiteral("Ciao"), 424242)),
                 SqlError);
    // A ticket of a client that does not exist.
    EXPECT_THROW(awaitTask(repository->createTicket(9999, QStringLiteral("Descrizione"), QStringLiteral("Titolo"))),
                 SqlError);
    EXPECT_TRUE(awaitTask(database->select(TicketMessagesTable()).get()).isEmpty());
    EXPECT_TRUE(awaitTask(database->select(TicketsTable()).get()).isEmpty());
    EXPECT_TRUE(queuedPushes().isEmpty());
    EXPECT_EQ(loggedRequests("POST", "/rest/v1/ticket_messages"), 0);
}

TEST_F(TicketsSyncTest, WatchesListByCompanyAndClientNewestFirstAndFollowADeletion)
{
    addLocalClient(2001, kCompany);
    addLocalClient(3001, QStringLiteral("OTHER"));
    const qint64 older = addTicket(kCompany, kClientId, at(10, 9));
    const qint64 newest = addTicket(kCompany, 2001, at(12, 9), TicketStatus::closed);
    const qint64 middle = addTicket(kCompany, kClientId, at(11, 9), TicketStatus::inProgress);
    const qint64 otherCompany = addTicket(QStringLiteral("OTHER"), 3001, at(13, 9));

    const struct {
        const char *what;
        Stream<QList<Ticket>> stream;
        QList<qint64> expected;
    } lists[] = {
        {"the company's tickets", repository->watchAll(kCompany), {newest, middle, older}},
        {"the other company's tickets", repository->watchAll(QStringLiteral("OTHER")), {otherCompany}},
        {"one client's tickets", repository->watchForClient(kClientId), {middle, older}},
        {"a client without tickets", repository->watchForClient(4242), {}},
    };
    for (const auto &list : lists) {
        SCOPED_TRACE(list.what);
        const std::optional<QList<Ticket>> value = firstValue(list.stream);
        ASSERT_TRUE(value);
        EXPECT_EQ(idsOf(*value), list.expected);
    }

    // One ticket: the row, then none once another device's deletion lands.
    std::optional<std::optional<Ticket>> latest;
    Subscription watching = repository->watchTicket(middle).listen([&](const std::optional<Ticket> &ticket) {
        latest = ticket;
    });
    ASSERT_TRUE(waitUntil([&] { return latest && latest->has_value(); }));
    EXPECT_EQ((*latest)->status, TicketStatus::inProgress);
    const TicketsTable t;
    awaitTask(database->deleteWhere(t, t.id.equals(middle)));
    EXPECT_TRUE(waitUntil([&] { return latest && !latest->has_value(); }));
    EXPECT_FALSE(firstValue(repository->watchTicket(middle)).value_or(Ticket()).has_value());
}

// ---- two devices

SyncDevice::Account accountOf(const std::string &email, const std::string &password)
{
    return {kCompany, QString::fromStdString(email), QString::fromStdString(password)};
}

class TicketsTwoDevicesTest : public devbackend_testing::DevBackendTest {
protected:
    void prepare() override
    {
        seedCompany("ACME", 1000);
        ASSERT_TRUE(dir.isValid());
        client = openDevice("client.sqlite", accountOf(devbackend_testing::clientEmail("ACME"), "client-pass-ACME"));
        office = openDevice("office.sqlite", accountOf(devbackend_testing::officeEmail("ACME"), "office-pass-ACME"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return clientTickets.use_count() == 1 && officeTickets.use_count() == 1; }));
    }

    std::unique_ptr<SyncDevice> openDevice(const QString &file, const SyncDevice::Account &account)
    {
        auto device = std::make_unique<SyncDevice>(dir.filePath(file), QUrl(QString::fromStdString(api().env().url)),
                                                   QString::fromStdString(api().env().publishableKey));
        device->backend().setRequestTimeout(std::chrono::seconds(5));
        EXPECT_EQ(awaitTask(device->open()), AppDatabase::schemaVersion);
        awaitTask(device->signIn(account));
        return device;
    }
    // The repository of a device; the device owns its sync service and
    // outlives the repository.
    static std::shared_ptr<TicketRepositoryImpl> repositoryOf(SyncDevice &device)
    {
        const std::shared_ptr<CloudSyncService> sync(std::shared_ptr<void>(), &device.sync());
        return std::make_shared<TicketRepositoryImpl>(device.database(), sync);
    }

    QTemporaryDir dir;
    std::unique_ptr<SyncDevice> client;
    std::unique_ptr<SyncDevice> office;
    std::shared_ptr<TicketRepositoryImpl> clientTickets;
    std::shared_ptr<TicketRepositoryImpl> officeTickets;
};

TEST_F(TicketsTwoDevicesTest, AClientsTicketReachesTheOfficeAndTheAnswerComesBack)
{
    clientTickets = repositoryOf(*client);
    officeTickets = repositoryOf(*office);
    // The client's device knows its client row after its first sync.
    awaitTask(client->runSync());
    const qint64 id =
        awaitTask(clientTickets->createTicket(kClientId, QStringLiteral("La trappola è rotta"), QStringLiteral("Trappola")));
    awaitTask(client->runPushQueue());

    // The office's list shows it after the pull, open.
    awaitTask(office->runSync());
    const auto listed = valueWhere<QList<Ticket>>(officeTickets->watchAll(kCompany), [&](const QList<Ticket> &all) {
        return idsOf(all).contains(id);
    });
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->first().status, TicketStatus::open);
    EXPECT_EQ(listed->first().title, QStringLiteral("Trappola"));

    // The office answers (in progress), then closes it.
    awaitTask(officeTickets->sendMessage(TicketMessageSender::office, QStringLiteral("Arriviamo domani"), id));
    awaitTask(officeTickets->updateStatus(id, TicketStatus::closed));
    awaitTask(office->runPushQueue());
    // The status pushes start without waiting: the cloud row, not the queue
    // (empty until a push is queued), says when the answer has landed.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QJsonArray rows = operatorApi().get("/rest/v1/tickets?id=eq." + std::to_string(id)).array();
        return !rows.isEmpty() && rows.first().toObject().value("status").toString() == QStringLiteral("closed") &&
               awaitTask(office->database()->select(PendingPushesTable()).get()).isEmpty();
    }, 10000));

    awaitTask(client->runSync());
    const auto ticket = valueWhere<std::optional<Ticket>>(
        clientTickets->watchTicket(id),
        [](const std::optional<Ticket> &row) { return row && row->status == TicketStatus::closed; });
    EXPECT_TRUE(ticket);
    const auto thread = valueWhere<QList<TicketMessage>>(
        clientTickets->watchMessages(id), [](const QList<TicketMessage> &messages) { return messages.size() == 2; });
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->at(0).sender, TicketMessageSender::client);
    EXPECT_EQ(thread->at(0).message, QStringLiteral("La trappola è rotta"));
    EXPECT_EQ(thread->at(1).sender, TicketMessageSender::office);
    EXPECT_EQ(thread->at(1).message, QStringLiteral("Arriviamo domani"));
}

} // namespace
