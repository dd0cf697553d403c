// ClientRepositoryImpl: what create, update and setLanguage store and queue
// for the cloud, and a client's deletion taking its stations along.
#include "core/company_lists/client_repository_impl.h"
#include "core/utils/password_hash.h"
#include "features/office/data/repositories/client_contract_station_repository_impl.h"
#include "office_repository_fixture.h"

using namespace office_testing;

namespace {

// Each test acts through the repository, then reads the local row and the queued push of the same
// id and checks them against each other. Where a test looks at the push of a later step, it first
// empties the queue, so that an older payload for the id cannot be taken for the new one.
class ClientRepositoryTest : public OfficeRepositoryTest {
protected:
    // Clients made here differ only in their id and password. City, notice hours, QR code and
    // language are left unset, which lets the tests see what is stored for them.
    qint64 createRossi(std::optional<QString> password)
    {
        ClientRepository::CreateRequest request;
        request.address = QStringLiteral("Via Roma 1");
        request.loginEmail = QStringLiteral("rossi@example.com");
        request.loginPassword = password;
        return awaitTask(
            clients->create(kCompany, QStringLiteral("Rossi Srl"), QStringLiteral("cancello blu"), request));
    }

    // Base class members are constructed before this one, so the repository can take the fixture's
    // database and cloud here.
    std::shared_ptr<ClientRepositoryImpl> clients = std::make_shared<ClientRepositoryImpl>(database, cloud);
};

} // namespace

TEST_F(ClientRepositoryTest, CreateStoresTheGivenValuesAndOnlyTheHashOfThePassword)
{
    const qint64 id = createRossi(QStringLiteral("segreta"));
    const Client stored = *row<ClientsTable>(id);
    EXPECT_EQ(stored.companyCode, kCompany);
    EXPECT_EQ(stored.address, QStringLiteral("Via Roma 1"));
    EXPECT_EQ(stored.city, std::nullopt);
    EXPECT_EQ(stored.notes, QStringLiteral("cancello blu"));
    // The request did not set the notice hours or the QR code, so 24 and false are the values a
    // new client starts with.
    EXPECT_EQ(stored.noticeHours, 24);
    EXPECT_FALSE(stored.qrCodeRequired);
    EXPECT_EQ(stored.language, std::nullopt);
    ASSERT_TRUE(stored.loginPassword);
    // The hash is checked by verifying the password against it, which keeps the test independent
    // of the hash's format.
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("segreta"), *stored.loginPassword));

    const QJsonObject pushed = queuedPush(QStringLiteral("clients"), id).value();
    // The cloud receives the very hash of the local row, not the plain password and not a second
    // hash.
    EXPECT_EQ(pushed.value("login_password").toString(), *stored.loginPassword);
    // A language that was never set is left out of the payload, whereas a missing password is sent
    // as null on creation.
    EXPECT_FALSE(pushed.contains("language"));
}

TEST_F(ClientRepositoryTest, NoPasswordOrAnEmptyOneStoresNoneAndPushesNull)
{
    // The second value is an optional that holds a null string. It has to act like no password at
    // all, or the client would get the hash of an empty text.
    for (const std::optional<QString> &password :
         {std::optional<QString>(), std::optional<QString>(QString())}) {
        const qint64 id = createRossi(password);
        EXPECT_EQ(row<ClientsTable>(id)->loginPassword, std::nullopt);
        const QJsonObject pushed = queuedPush(QStringLiteral("clients"), id).value();
        // Creation must name the key even without a password. An absent key and a null are
        // different payloads, and an update without a password relies on the absent one.
        ASSERT_TRUE(pushed.contains("login_password"));
        EXPECT_TRUE(pushed.value("login_password").isNull());
    }
}

TEST_F(ClientRepositoryTest, UpdateKeepsTheLoginUnlessGivenAndWritesEverythingElseAsGiven)
{
    const qint64 id = createRossi(QStringLiteral("segreta"));
    // Kept to show later that an update without a password leaves the stored hash exactly as it
    // was.
    const QString hash = *row<ClientsTable>(id)->loginPassword;
    awaitTask(clients->setLanguage(id, QStringLiteral("de")));
    // Both pushes of the row are in the queue before it is emptied.
    ASSERT_TRUE(queuedPush(QStringLiteral("clients"), id, [](const QJsonObject &payload) {
        return payload.contains("login_password") && payload.value("language") == QStringLiteral("de");
    }));
    // From here on, a push found for this id can only come from the update.
    clearPushQueue();

    // Address, notes, e-mail and password stay unset on purpose. For the first two, none means
    // "clear"; for the login values it means "leave alone". The language is set by its own method
    // and has to survive the update.
    ClientRepository::UpdateRequest update;
    update.id = id;
    update.name = QStringLiteral("Rossi & Figli");
    update.city = QStringLiteral("Milano");
    update.noticeHours = 48;
    update.qrCodeRequired = true;
    awaitTask(clients->update(update));

    Client stored = *row<ClientsTable>(id);
    EXPECT_EQ(stored.name, QStringLiteral("Rossi & Figli"));
    EXPECT_EQ(stored.address, std::nullopt) << "none clears a master-data value";
    EXPECT_EQ(stored.city, QStringLiteral("Milano"));
    EXPECT_EQ(stored.notes, std::nullopt) << "notes of none clear the notes";
    EXPECT_EQ(stored.loginEmail, QStringLiteral("rossi@example.com")) << "an e-mail of none keeps the login";
    EXPECT_EQ(stored.loginPassword, hash);
    EXPECT_EQ(stored.language, QStringLiteral("de"));
    EXPECT_EQ(stored.companyCode, kCompany);
    EXPECT_FALSE(queuedPush(QStringLiteral("clients"), id).value().contains("login_password"));

    // The same request is sent again with only the login added, so the other fields are written
    // with the values they already have.
    clearPushQueue();
    update.loginEmail = QStringLiteral("nuovo@example.com");
    update.loginPassword = QStringLiteral("nuova");
    awaitTask(clients->update(update));
    stored = *row<ClientsTable>(id);
    EXPECT_EQ(stored.loginEmail, QStringLiteral("nuovo@example.com"));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("nuova"), stored.loginPassword.value()));
    EXPECT_EQ(queuedPush(QStringLiteral("clients"), id).value().value("login_password").toString(),
              *stored.loginPassword);
}

TEST_F(ClientRepositoryTest, ClearingTheLanguagePushesNoLanguageAndNoPassword)
{
    const qint64 id = createRossi(QStringLiteral("segreta"));
    awaitTask(clients->setLanguage(id, QStringLiteral("fr")));
    // The payload looked for holds both the password and the language. Were the queue emptied
    // before it arrived, it could turn up below and make the checks for absent keys fail.
    ASSERT_TRUE(queuedPush(QStringLiteral("clients"), id, [](const QJsonObject &payload) {
        return payload.contains("login_password") && payload.value("language") == QStringLiteral("fr");
    }));
    clearPushQueue();

    awaitTask(clients->setLanguage(id, std::nullopt));
    EXPECT_EQ(row<ClientsTable>(id)->language, std::nullopt);
    const QJsonObject pushed = queuedPush(QStringLiteral("clients"), id).value();
    EXPECT_FALSE(pushed.contains("language"));
    EXPECT_FALSE(pushed.contains("login_password"));
}

TEST_F(ClientRepositoryTest, DeletingAClientDeletesItsStationsHereAndInTheCloud)
{
    const qint64 rossi = createRossi(std::nullopt);
    // A second client with the same data shows that the deletion goes by id and not by name or
    // address.
    const qint64 other = createRossi(std::nullopt);
    const ArticleCatalogItemsTable articles;
    ArticleCatalogItemsCompanion::InsertOptions bait;
    bait.companyCode = kCompany;
    bait.targetActivityType = TechnicianActivityType::derattizzazione;
    awaitTask(database->insert(
        ArticleCatalogItemsCompanion::insert(QStringLiteral("ESCA"), QStringLiteral("Esca"), bait)));
    auto stations = std::make_shared<ClientContractStationRepositoryImpl>(database, cloud);
    // The label is simply the station code, since its text plays no part in this test.
    const auto label = [](const QString &code) { return code; };
    // The range includes both ends: 1 to 2 makes two stations and 1 to 1 makes one, hence the
    // three rows expected below.
    awaitTask(
        stations->generateRange(kCompany, rossi, QStringLiteral("ESCA"), QStringLiteral("T"), 1, 2, label));
    awaitTask(
        stations->generateRange(kCompany, other, QStringLiteral("ESCA"), QStringLiteral("T"), 1, 1, label));
    // Read before the deletion, because the ids of the removed stations are needed afterwards to
    // look for their queued deletions.
    const QList<ClientContractStation> before = rows<ClientContractStationsTable>();
    ASSERT_EQ(before.size(), 3);
    InterventionsCompanion::InsertOptions visit;
    visit.companyCode = kCompany;
    // The visit is linked to the client that is about to go, so its row could be lost if the
    // deletion spread too far.
    visit.clientId = std::optional<qint64>(rossi);
    const qint64 interventionId =
        awaitTask(database->insert(InterventionsCompanion::insert(QStringLiteral("Rossi Srl"), visit)));

    awaitTask(clients->remove(rossi));

    EXPECT_EQ(row<ClientsTable>(rossi), std::nullopt);
    const QList<ClientContractStation> after = rows<ClientContractStationsTable>();
    // Must hold before first() is called, which is not allowed on an empty list.
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.first().clientId, other);
    EXPECT_TRUE(deletionQueued(QStringLiteral("clients"), rossi));
    const Intervention visited = row<InterventionsTable>(interventionId).value();
    EXPECT_EQ(visited.clientName, QStringLiteral("Rossi Srl"))
        << "interventions keep their copy of the client";
    for (const ClientContractStation &station : before) {
        if (station.clientId == rossi) {
            EXPECT_TRUE(deletionQueued(QStringLiteral("client_contract_stations"), station.id))
                << station.stationCode.toStdString();
        }
    }

    // An id without a row deletes nothing, here or in the cloud.
    awaitTask(clients->remove(424242));
    // One client and its two stations make three. The count also shows that nothing was queued for
    // the other client's station or for the intervention.
    EXPECT_EQ(rows<PendingDeletionsTable>().size(), 3);
}
