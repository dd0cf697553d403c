// What the office repositories send, against the backend stand-in: each push
// is seen in the stand-in's request log, and the cloud row shows which keys
// it carried. A key the push leaves out keeps the cloud's value, so the
// tests first give the cloud a value the program never wrote (a marker) and
// check that it survives.
#include "core/cloud/cloud_sync_fixture.h"
#include "core/company_lists/client_repository_impl.h"
#include "core/company_lists/technician_repository_impl.h"
#include "core/utils/password_hash.h"
#include "features/office/data/repositories/client_contract_station_repository_impl.h"

using namespace cloud_sync_testing;

namespace {

const QString kMarkerHash = QStringLiteral("pbkdf2$1000$bWFya2Vy$bWFya2Vy");

class OfficeSyncTest : public CloudSyncFixture {
protected:
    void prepare() override
    {
        CloudSyncFixture::prepare();
        ASSERT_EQ(awaitTask(signInService(service, kCompany,
                                          QString::fromStdString(devbackend_testing::officeEmail("ACME")),
                                          QStringLiteral("office-pass-ACME"))),
                  CloudSessionState::active);
        // The seeding wrote rows too: count only the program's requests.
        api().send("DELETE", "/__control/requests", {}, {}, false);
    }

    // Waits until the stand-in has answered `count` pushes into the table
    // (an insert's upsert, an update's change of the row) since the sign-in
    // and nothing waits in the push queue.
    bool waitForUpserts(const QString &table, int count)
    {
        const std::string path = "/rest/v1/" + table.toStdString();
        const auto pushes = [&] {
            return loggedRequests("POST", path) + loggedRequests("PATCH", path) - cloudWrites.value(table);
        };
        return QTest::qWaitFor([&] { return pushes() >= count && queuedPushes().isEmpty(); }, 10000);
    }
    // Writes a value into the cloud row directly, as another device might.
    void setInCloud(const QString &table, qint64 id, const QJsonObject &values)
    {
        const auto result =
            operatorApi().patch("/rest/v1/" + table.toStdString() + "?id=eq." + std::to_string(id), values);
        ASSERT_LT(result.status, 300) << result.body;
        cloudWrites[table] += 1;
    }
    // The changes setInCloud made, by table: they are no pushes.
    QHash<QString, int> cloudWrites;
};

} // namespace

TEST_F(OfficeSyncTest, AClientsPasswordAndLanguageTravelOnlyWhenTheWriteSetsThem)
{
    auto clients = std::make_shared<ClientRepositoryImpl>(database, service);
    ClientRepository::CreateRequest login;
    login.loginEmail = QStringLiteral("rossi@example.com");
    login.loginPassword = QStringLiteral("segreta");
    const qint64 id = awaitTask(clients->create(kCompany, QStringLiteral("Rossi"), std::nullopt, login));
    ASSERT_TRUE(waitForUpserts(QStringLiteral("clients"), 1));
    const QString hash =
        QJsonValue(cloudRow(QStringLiteral("clients"), id).value("login_password")).toString();
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("segreta"), hash))
        << "created with a password, it is pushed";

    // An update without a password leaves the key out: the cloud keeps its value.
    setInCloud(QStringLiteral("clients"), id, {{"login_password", kMarkerHash}});
    awaitTask(clients->update({.id = id, .name = QStringLiteral("Rossi Srl")}));
    ASSERT_TRUE(waitForUpserts(QStringLiteral("clients"), 2));
    QJsonObject cloud = cloudRow(QStringLiteral("clients"), id);
    EXPECT_EQ(cloud.value("name").toString(), QStringLiteral("Rossi Srl"));
    EXPECT_EQ(cloud.value("login_password").toString(), kMarkerHash);

    awaitTask(clients->setLanguage(id, QStringLiteral("de")));
    ASSERT_TRUE(waitForUpserts(QStringLiteral("clients"), 3));
    EXPECT_EQ(cloudRow(QStringLiteral("clients"), id).value("language").toString(), QStringLiteral("de"));

    // Clearing the language sends no language key at all (and with nothing
    // else changed, nothing at all).
    awaitTask(clients->setLanguage(id, std::nullopt));
    ASSERT_TRUE(waitForUpserts(QStringLiteral("clients"), 3));
    cloud = cloudRow(QStringLiteral("clients"), id);
    EXPECT_EQ(cloud.value("language").toString(), QStringLiteral("de"));
    EXPECT_EQ(cloud.value("login_password").toString(), kMarkerHash);
}

// The clients screen's QR switch writes every field but the login: the
// cloud keeps the portal's e-mail and hash. A deleted client leaves neither
// its row nor its contract stations in the cloud.
TEST_F(OfficeSyncTest, TheQrSwitchKeepsTheCloudLoginAndADeletedClientLeavesNothingBehind)
{
    auto clients = std::make_shared<ClientRepositoryImpl>(database, service);
    ClientRepository::CreateRequest login;
    login.loginEmail = QStringLiteral("bar@example.com");
    login.loginPassword = QStringLiteral("segreta");
    login.address = QStringLiteral("Via Roma 1");
    const qint64 id = awaitTask(clients->create(kCompany, QStringLiteral("Bar Sport"), std::nullopt, login));
    ArticleCatalogItemsCompanion::InsertOptions bait;
    bait.companyCode = kCompany;
    bait.targetActivityType = TechnicianActivityType::derattizzazione;
    awaitTask(database->insert(
        ArticleCatalogItemsCompanion::insert(QStringLiteral("ESCA"), QStringLiteral("Esca"), bait)));
    auto stations = std::make_shared<ClientContractStationRepositoryImpl>(database, service);
    awaitTask(stations->generateRange(kCompany, id, QStringLiteral("ESCA"), QStringLiteral("T"), 1, 3,
                                      [](const QString &code) { return code; }));
    // Each station is pushed on its own, once its row is written.
    ASSERT_TRUE(waitForUpserts(QStringLiteral("client_contract_stations"), 3));
    ASSERT_TRUE(waitForUpserts(QStringLiteral("clients"), 1));
    const auto cloudStations = [&] {
        return operatorApi()
            .get("/rest/v1/client_contract_stations?client_id=eq." + std::to_string(id))
            .array();
    };
    ASSERT_EQ(cloudStations().size(), 3);
    setInCloud(QStringLiteral("clients"), id, {{"login_password", kMarkerHash}});

    awaitTask(clients->update(
        {.id = id, .name = QStringLiteral("Bar Sport"), .address = QStringLiteral("Via Roma 1"), .qrCodeRequired = true}));
    ASSERT_TRUE(waitForUpserts(QStringLiteral("clients"), 2));
    const QJsonObject cloud = cloudRow(QStringLiteral("clients"), id);
    EXPECT_TRUE(cloud.value("qr_code_required").toBool());
    EXPECT_EQ(cloud.value("login_email").toString(), QStringLiteral("bar@example.com"));
    EXPECT_EQ(cloud.value("login_password").toString(), kMarkerHash);
    EXPECT_EQ(cloud.value("address").toString(), QStringLiteral("Via Roma 1"));

    // The cloud deletions are started without waiting.
    awaitTask(clients->remove(id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cloudRow(QStringLiteral("clients"), id).isEmpty(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cloudStations().isEmpty(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return queuedDeletions().isEmpty(); }, 10000));
}

TEST_F(OfficeSyncTest, ATechniciansPasswordTravelsOnlyWhenTheWriteSetsIt)
{
    auto technicians = std::make_shared<TechnicianRepositoryImpl>(database, service);
    const qint64 id = awaitTask(technicians->create({.companyCode = kCompany,
                                                     .fullName = QStringLiteral("Marco Neri"),
                                                     .technicianCode = QStringLiteral("T7"),
                                                     .loginEmail = QStringLiteral("marco@example.com"),
                                                     .loginPassword = QStringLiteral("segreta")}));
    ASSERT_TRUE(waitForUpserts(QStringLiteral("technicians"), 1));
    EXPECT_TRUE(
        PasswordHash::verify(QStringLiteral("segreta"),
                             cloudRow(QStringLiteral("technicians"), id).value("login_password").toString()));

    setInCloud(QStringLiteral("technicians"), id, {{"login_password", kMarkerHash}});
    awaitTask(technicians->update({.id = id,
                                   .fullName = QStringLiteral("Marco Neri"),
                                   .technicianCode = QStringLiteral("T8"),
                                   .loginEmail = QStringLiteral("marco@example.com")}));
    ASSERT_TRUE(waitForUpserts(QStringLiteral("technicians"), 2));
    EXPECT_EQ(cloudRow(QStringLiteral("technicians"), id).value("technician_code").toString(),
              QStringLiteral("T8"));
    EXPECT_EQ(cloudRow(QStringLiteral("technicians"), id).value("login_password").toString(), kMarkerHash);

    // Switching the active flag, either way, never sends the password.
    int upserts = 2;
    for (const bool active : {false, true}) {
        awaitTask(technicians->setActive(id, active));
        ASSERT_TRUE(waitForUpserts(QStringLiteral("technicians"), ++upserts));
        const QJsonObject cloud = cloudRow(QStringLiteral("technicians"), id);
        EXPECT_EQ(cloud.value("is_active").toBool(), active);
        EXPECT_EQ(cloud.value("login_password").toString(), kMarkerHash);
    }
}
