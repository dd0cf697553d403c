// What the office repositories send, against the backend stand-in: each push
// is seen in the stand-in's request log, and the cloud row shows which keys
// it carried. A key the push leaves out keeps the cloud's value, so the
// tests first give the cloud a value the program never wrote (a marker) and
// check that it survives.
#include "core/cloud/cloud_sync_fixture.h"
#include "core/utils/password_hash.h"
#include "features/office/data/repositories/client_repository_impl.h"
#include "features/office/data/repositories/technician_repository_impl.h"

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

    // Waits until the stand-in has answered `count` upserts into the table
    // since the sign-in and nothing waits in the push queue.
    bool waitForUpserts(const QString &table, int count)
    {
        const std::string path = "/rest/v1/" + table.toStdString();
        return QTest::qWaitFor(
            [&] { return loggedRequests("POST", path) >= count && queuedPushes().isEmpty(); }, 10000);
    }
    // Writes a value into the cloud row directly, as another device might.
    void setInCloud(const QString &table, qint64 id, const QJsonObject &values)
    {
        const auto result =
            operatorApi().patch("/rest/v1/" + table.toStdString() + "?id=eq." + std::to_string(id), values);
        ASSERT_LT(result.status, 300) << result.body;
    }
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

    // Clearing the language sends no language key at all.
    awaitTask(clients->setLanguage(id, std::nullopt));
    ASSERT_TRUE(waitForUpserts(QStringLiteral("clients"), 4));
    cloud = cloudRow(QStringLiteral("clients"), id);
    EXPECT_EQ(cloud.value("language").toString(), QStringLiteral("de"));
    EXPECT_EQ(cloud.value("login_password").toString(), kMarkerHash);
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
