// What the technician form and the card's switch send, against the backend
// stand-in: the office of ACME signed in, writes made through the view
// models, and the cloud row read back as the operator. A key a push leaves
// out keeps the cloud's value, so the tests first give the cloud a password
// hash the program never wrote (a marker) and check whether it survives.
#include "features/office/presentation/screens/technicians_view_model.h"

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/cloud_sync_sign_in.h"
#include "core/utils/password_hash.h"
#include "devbackend/devbackend_fixture.h"
#include "master_data_world.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

// Technicians are saved through the form or the switch, and the outcome is compared in two places:
// the local row in the world and the cloud row read over HTTP. Pushes reach the cloud some time
// after the local write, so the tests poll with cloudShows() before they read single columns. The
// marker differs from the hash the local row holds, so a push that carried the local password
// would overwrite it and be noticed. prepare() has to seed the company and sign in before the
// screen's view model is created.
const QString kMarkerHash = QStringLiteral("pbkdf2$1000$bWFya2Vy$bWFya2Vy");

class MasterDataDevBackendTest : public devbackend_testing::DevBackendTest {
protected:
    void prepare() override
    {
        seedCompany("ACME", 1000);
        world.emplace(QDateTime::currentDateTime(), QUrl(QString::fromStdString(api().env().url)),
                      QString::fromStdString(api().env().publishableKey));
        // The view model is built only once the session is active, so the writes that follow have
        // a signed-in office to push for.
        ASSERT_EQ(awaitTask(cloud_sync_testing::signInService(world->container.read(cloudSyncServiceProvider), MasterDataWorld::kCompany,
                                          QString::fromStdString(devbackend_testing::officeEmail("ACME")),
                                          QStringLiteral("office-pass-ACME"))),
                  CloudSessionState::active);
        screen.emplace(world->container, world->localizer);
    }
    void TearDown() override
    {
        // The screen works on the world's container and localizer, so it goes first.
        screen.reset();
        world.reset();
    }

    // Returns an empty object when no row has that id, which lets callers poll for a row that has
    // not arrived yet.
    QJsonObject cloudRow(qint64 id)
    {
        const auto result = operatorApi().get("/rest/v1/technicians?id=eq." + std::to_string(id));
        EXPECT_EQ(result.status, 200) << result.body;
        return result.array().isEmpty() ? QJsonObject() : result.array().first().toObject();
    }
    // Waits until the cloud row satisfies the check.
    bool cloudShows(qint64 id, const std::function<bool(const QJsonObject &)> &check)
    {
        // Each round makes a new request. For an absent row the check sees undefined values, and
        // undefined is not equal to false, so a test for is_active == false does not pass too
        // early.
        return QTest::qWaitFor([&] { return check(cloudRow(id)); }, 15000);
    }
    // Writes straight to the cloud, past the program, so the local row keeps its own hash.
    void setCloudPassword(qint64 id, const QString &hash)
    {
        const auto result = operatorApi().patch("/rest/v1/technicians?id=eq." + std::to_string(id),
                                                QJsonObject{{"login_password", hash}});
        ASSERT_LT(result.status, 300) << result.body;
    }
    // Opens the form, lets `fill` type into it and saves; waits for it to close.
    void saveForm(qint64 id, const std::function<void(TechnicianFormViewModel &)> &fill)
    {
        // Id 0 opens the form for a new technician. For an existing one the card list must have
        // caught up with the store first.
        if (id != 0) {
            ASSERT_TRUE(world->waitUntil([&] {
                const QVariantList cards = screen->cards()->list();
                return std::any_of(cards.begin(), cards.end(),
                                   [&](const QVariant &card) { return card.toMap().value("id").toLongLong() == id; });
            }));
        }
        TechnicianFormViewModel *form = screen->openForm(id);
        fill(*form);
        QSignalSpy closed(form, &TechnicianFormViewModel::closeRequested);
        form->save();
        // wait() counts only signals that arrive after it is called, so this relies on save()
        // asking to close later, from the event loop.
        ASSERT_TRUE(closed.wait(10000));
    }

    // Optional because the world needs the backend's address, which is read in prepare().
    std::optional<MasterDataWorld> world;
    std::optional<TechniciansViewModel> screen;
};

} // namespace

TEST_F(MasterDataDevBackendTest, TheFormSendsThePasswordOnlyWhenTypedAndEmptiedValuesAsNull)
{
    saveForm(0, [](TechnicianFormViewModel &form) {
        form.setFullName(QStringLiteral("Marco Neri"));
        form.setTechnicianCode(QStringLiteral("T7"));
        form.setPhone(QStringLiteral("333 123"));
        form.setLoginEmail(QStringLiteral("marco@example.com"));
        form.setPassword(QStringLiteral("segreta"));
    });
    // The list was empty before, so the first row is the one just saved.
    const qint64 id = world->technicians().at(0).id;
    // Also makes sure the first push is over; arriving later, it would overwrite the marker
    // planted next.
    ASSERT_TRUE(cloudShows(id, [](const QJsonObject &row) {
        return PasswordHash::verify(QStringLiteral("segreta"), row.value("login_password").toString());
    }));

    // An empty password keeps the hash: the push leaves the key out.
    setCloudPassword(id, kMarkerHash);
    saveForm(id, [](TechnicianFormViewModel &form) {
        // A phone of spaces only counts as emptied and is stored as null, like the empty address
        // below.
        form.setPhone(QStringLiteral("  "));
        form.setLoginEmail(QString());
        form.setTechnicianCode(QStringLiteral("T8"));
    });
    // The new code T8 shows that this push has arrived, so the other columns can then be read
    // once, without polling.
    ASSERT_TRUE(cloudShows(id, [](const QJsonObject &row) { return row.value("technician_code") == "T8"; }));
    QJsonObject cloud = cloudRow(id);
    EXPECT_EQ(cloud.value("login_password").toString(), kMarkerHash);
    EXPECT_TRUE(cloud.value("phone_number").isNull());
    EXPECT_TRUE(cloud.value("login_email").isNull());
    const Technician local = *world->technician(id);
    EXPECT_EQ(local.phoneNumber, std::nullopt);
    EXPECT_EQ(local.loginEmail, std::nullopt);
    // The local row still holds the hash of "segreta", while the cloud holds the marker: the two
    // differ, and the save did not level them.
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("segreta"), local.loginPassword.value_or(QString())));

    // A new password, spaces and all, replaces it.
    saveForm(id, [](TechnicianFormViewModel &form) { form.setPassword(QStringLiteral(" nuova ")); });
    ASSERT_TRUE(cloudShows(id, [](const QJsonObject &row) {
        return PasswordHash::verify(QStringLiteral(" nuova "), row.value("login_password").toString());
    }));
    // The trimmed word must fail, which proves the spaces were hashed with the password.
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("nuova"), cloudRow(id).value("login_password").toString()));
}

TEST_F(MasterDataDevBackendTest, TheSwitchWritesOnlyTheFlagWhileTheFormWritesEveryField)
{
    saveForm(0, [](TechnicianFormViewModel &form) {
        form.setFullName(QStringLiteral("Marco Neri"));
        form.setTechnicianCode(QStringLiteral("T7"));
        form.setPassword(QStringLiteral("segreta"));
    });
    const qint64 id = world->technicians().at(0).id;
    // The row must exist before the marker is planted, since a patch that matches no row changes
    // nothing.
    ASSERT_TRUE(cloudShows(id, [](const QJsonObject &row) { return !row.isEmpty(); }));
    setCloudPassword(id, kMarkerHash);

    const Technician before = *world->technician(id);
    screen->setActive(id, false);
    ASSERT_TRUE(cloudShows(id, [](const QJsonObject &row) { return row.value("is_active") == false; }));
    // Comparing the whole record with a copy that differs in one flag catches a change to any
    // field the comparison covers.
    Technician expected = before;
    expected.isActive = false;
    EXPECT_EQ(*world->technician(id), expected);
    EXPECT_EQ(cloudRow(id).value("login_password").toString(), kMarkerHash);

    // The form writes every field as shown, the flag included.
    saveForm(id, [](TechnicianFormViewModel &form) {
        form.setFullName(QStringLiteral("Marco Neri Bianchi"));
        form.setHireDate(QStringLiteral("2024-05-06"));
        form.setActive(true);
    });
    ASSERT_TRUE(cloudShows(id, [](const QJsonObject &row) { return row.value("is_active") == true; }));
    const QJsonObject cloud = cloudRow(id);
    EXPECT_EQ(cloud.value("full_name").toString(), QStringLiteral("Marco Neri Bianchi"));
    EXPECT_EQ(cloud.value("technician_code").toString(), QStringLiteral("T7"));
    // QDateTime compares moments, so the cloud may answer in another offset as long as it means
    // local midnight of 6 May 2024.
    EXPECT_EQ(QDateTime::fromString(cloud.value("hire_date").toString(), Qt::ISODate),
              QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    EXPECT_EQ(cloud.value("login_password").toString(), kMarkerHash);
}
