// The client form's edit against the backend stand-in: saved with the login
// fields empty, the push leaves the password out and the cloud keeps its
// hash and e-mail; saved with a new password, the push sends its hash.
#include "core/cloud/cloud_sync_fixture.h"
#include "core/company_lists/client_repository_impl.h"
#include "core/session/session_providers.h"
#include "core/utils/password_hash.h"
#include "features/office/presentation/widgets/client_form_view_model.h"
#include "l10n/localizer.h"

#include <QSignalSpy>

using namespace cloud_sync_testing;

namespace {

const QString kMarkerHash = QStringLiteral("pbkdf2$1000$bWFya2Vy$bWFya2Vy");

class ClientFormDevBackendTest : public CloudSyncFixture {
protected:
    void prepare() override
    {
        CloudSyncFixture::prepare();
        signInOffice();
        // The seeding wrote rows too: count only the program's requests.
        api().send("DELETE", "/__control/requests", {}, {}, false);
        AppSession office;
        office.role = AppRole::office;
        office.companyCode = kCompany;
        container.notifier(sessionProvider).setState(office);
        localizer.setLocale(QStringLiteral("it"));
    }

    bool waitForUpserts(int count)
    {
        // An insert is upserted, an update changes the stored row.
        const auto pushes = [&] {
            return loggedRequests("POST", "/rest/v1/clients") + loggedRequests("PATCH", "/rest/v1/clients");
        };
        return QTest::qWaitFor([&] { return pushes() >= count && queuedPushes().isEmpty(); }, 10000);
    }
    // Opens the form on the stored client and saves it as typed.
    void saveEdited(qint64 id, const std::function<void(ClientFormFields &)> &type)
    {
        const ClientsTable t;
        const Client client = awaitTask(database->select(t).where(t.id.equals(id)).getSingle());
        ClientFormViewModel form(container, localizer, client, nullptr,
                                 std::make_shared<ClientRepositoryImpl>(database, service));
        ClientFormFields fields = form.initialTexts();
        type(fields);
        QSignalSpy closed(&form, &ClientFormViewModel::closeRequested);
        form.save(fields);
        ASSERT_TRUE(closed.wait(5000));
    }

    ProviderContainer container;
    Localizer localizer;
};

} // namespace

TEST_F(ClientFormDevBackendTest, EmptyLoginFieldsKeepTheCloudsLoginAndANewPasswordIsSent)
{
    auto clients = std::make_shared<ClientRepositoryImpl>(database, service);
    ClientRepository::CreateRequest login;
    login.loginEmail = QStringLiteral("rossi@example.com");
    login.loginPassword = QStringLiteral("segreta");
    const qint64 id = awaitTask(clients->create(kCompany, QStringLiteral("Rossi"), std::nullopt, login));
    ASSERT_TRUE(waitForUpserts(1));
    // A value the program never wrote: it survives only when the push leaves the key out.
    const auto result = operatorApi().patch("/rest/v1/clients?id=eq." + std::to_string(id),
                                            QJsonObject{{"login_password", kMarkerHash}});
    ASSERT_LT(result.status, 300) << result.body;
    // That change is no push of the program: the count starts again.
    api().send("DELETE", "/__control/requests", {}, {}, false);

    saveEdited(id, [](ClientFormFields &fields) {
        fields.name = QStringLiteral("Rossi Srl");
        fields.loginEmail = QStringLiteral("   ");
        fields.password.clear();
    });
    ASSERT_TRUE(waitForUpserts(1));
    QJsonObject cloud = cloudRow(QStringLiteral("clients"), id);
    EXPECT_EQ(cloud.value("name").toString(), QStringLiteral("Rossi Srl"));
    EXPECT_EQ(cloud.value("login_email").toString(), QStringLiteral("rossi@example.com"));
    EXPECT_EQ(cloud.value("login_password").toString(), kMarkerHash);

    saveEdited(id, [](ClientFormFields &fields) { fields.password = QStringLiteral("nuova-segreta"); });
    ASSERT_TRUE(waitForUpserts(2));
    cloud = cloudRow(QStringLiteral("clients"), id);
    EXPECT_TRUE(
        PasswordHash::verify(QStringLiteral("nuova-segreta"), cloud.value("login_password").toString()));
    EXPECT_EQ(cloud.value("login_email").toString(), QStringLiteral("rossi@example.com"));
}
