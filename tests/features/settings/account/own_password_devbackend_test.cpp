// The technician's and the client's change of their own password against
// the backend stand-in, through the program's providers: refused while the
// cloud cannot be reached (nothing changes), done (the local hash, the cloud
// row, the backend sign-in and the remembered credentials carry the new
// password), and kept locally with its push queued when the backend sign-in
// with the new password is refused. Every other column stays as it was,
// also when the change is made from the role's settings page.
#include "core/cloud/backend_client_setup.h"
#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_sync_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/session/credential_storage.h"
#include "core/session/session_providers.h"
#include "core/utils/password_hash.h"
#include "devbackend/devbackend_fixture.h"
#include "features/settings/data/own_password_change.h"
#include "features/settings/domain/own_password_change_failure.h"
#include "features/settings/presentation/cards/account/change_password_card_view_model.h"
#include "features/settings/presentation/cards/member_pages/member_settings_view_model.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/snack_bar_recorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

using namespace devbackend_testing;

namespace {

const QString kCompany = QStringLiteral("ACME");
// Both ids must be those of the rows that seedCompany("ACME", 1000) puts in the cloud. signIn
// inserts the local row under the same id, and cloudRow finds the cloud's copy by it.
constexpr qint64 kTechnicianId = 1001;
constexpr qint64 kClientId = 1002;

enum class Role { technician, client };
// Picks twice in each case: first the faults injected before the change, then what is expected
// after it.
enum class Outcome { unreachable, done, provisioningRefused };

class OwnPasswordDevBackendTest : public DevBackendTest {
protected:
    void prepare() override
    {
        seedCompany("ACME", 1000);
        // Static because googletest makes a new fixture object for each test, while the number has
        // to keep rising through the whole process. Process 4242 gets names ending in _4242_1,
        // then _4242_2, and with them a separate AppDataLocation for each world.
        static int worldNumber = 0;
        // Saved before the name is replaced. A second prepare without a TearDown in between would
        // save the test's name here, and the original would be lost.
        m_previousName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("vantoro_own_password_test_%1_%2")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(++worldNumber));
        // Test mode moves the standard paths away from the user's real ones. It is switched on
        // before the database path is asked for and before the container can open anything.
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(AppDatabase::defaultPath());
        // Installed before the container exists, so code that asks for the shared instance gets
        // the fake from the start. The pointer refers to a fixture member, so TearDown has to
        // clear it before the fixture goes.
        CredentialStore::setInstance(&store);
        container = std::make_unique<ProviderContainer>();
        awaitTask(initializeBackendClient(*container, QUrl(QString::fromStdString(api().env().url)),
                                          QString::fromStdString(api().env().publishableKey), store));
    }
    void TearDown() override
    {
        // The container goes first, so that what it owns is released while the fake store is still
        // installed and before the data directory is deleted. On Windows a file that is still open
        // could not be removed.
        container.reset();
        CredentialStore::setInstance(nullptr);
        // Must run while the test mode and the test's application name are still set, because both
        // decide which directory this path means. After the next two lines it would name a
        // different directory, and that one would be deleted with all its contents.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
    }

    std::shared_ptr<AppDatabase> database() { return container->read(appDatabaseProvider); }
    std::shared_ptr<CloudSyncService> cloudSync() { return container->read(cloudSyncServiceProvider); }

    QString email(Role role) const
    {
        return QString::fromStdString(role == Role::technician ? technicianEmail("ACME")
                                                               : clientEmail("ACME"));
    }
    // These have to equal the passwords of the seeded accounts: signIn opens the cloud session
    // with them and expects it to become active.
    QString oldPassword(Role role) const
    {
        return role == Role::technician ? QStringLiteral("technician-pass-ACME")
                                        : QStringLiteral("client-pass-ACME");
    }
    qint64 id(Role role) const { return role == Role::technician ? kTechnicianId : kClientId; }
    QString table(Role role) const
    {
        return role == Role::technician ? QStringLiteral("technicians") : QStringLiteral("clients");
    }

    // The row as the device holds it after its last pull, with more filled in
    // than the cloud's seed; signed in as that user with its credentials
    // remembered.
    void signIn(Role role)
    {
        // Only the local row gets the hash. The cloud session and the remembered credentials
        // further down take the plain password.
        const QString hash = QString::fromStdString(passwordHash(oldPassword(role).toStdString()));
        if (role == Role::technician) {
            TechniciansCompanion::InsertOptions options;
            options.id = kTechnicianId;
            options.companyCode = kCompany;
            // The optional columns are filled in so that a loss would be noticed. If the change
            // wrote the row back with nulls, this phone number would vanish and the comparison
            // with localRowWithoutPassword would fail.
            options.phoneNumber = std::optional<QString>(QStringLiteral("+39 333 1112223"));
            options.loginEmail = std::optional<QString>(email(role));
            options.loginPassword = std::optional<QString>(hash);
            options.hireDate = std::optional<QDateTime>(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
            options.isActive = true;
            awaitTask(database()->insert(TechniciansCompanion::insert("Tecnico ACME", "T1", options)));
        } else {
            ClientsCompanion::InsertOptions options;
            options.id = kClientId;
            options.companyCode = kCompany;
            options.address = std::optional<QString>(QStringLiteral("Via Roma 12"));
            options.city = std::optional<QString>(QStringLiteral("Milano"));
            options.province = std::optional<QString>(QStringLiteral("MI"));
            options.latitude = std::optional<double>(45.4642);
            options.longitude = std::optional<double>(9.19);
            options.phone = std::optional<QString>(QStringLiteral("+39 02 1234567"));
            options.contactName = std::optional<QString>(QStringLiteral("Mario Bianchi"));
            options.contactPhone = std::optional<QString>(QStringLiteral("+39 333 7654321"));
            options.qrCodeRequired = true;
            options.noticeHours = 48;
            options.loginEmail = std::optional<QString>(email(role));
            options.loginPassword = std::optional<QString>(hash);
            options.notes = std::optional<QString>(QStringLiteral("Ingresso dal cortile"));
            options.language = std::optional<QString>(QStringLiteral("it"));
            awaitTask(database()->insert(ClientsCompanion::insert("Cliente ACME", options)));
        }
        AppSession session;
        session.role = role == Role::technician ? AppRole::technician : AppRole::client;
        session.companyCode = kCompany;
        session.email = email(role);
        // Just one of the two ids is set, the one that belongs to the session's role.
        if (role == Role::technician) {
            session.technicianId = kTechnicianId;
        } else {
            session.clientId = kClientId;
        }
        container->notifier(sessionProvider).setState(session);
        // ASSERT_EQ leaves only this helper. If the session does not become active, the
        // credentials are not saved and the calling test goes on with its next line.
        ASSERT_EQ(awaitTask(cloudSync()->startCloudSession(kCompany, email(role), oldPassword(role))),
                  CloudSessionState::active);
        awaitTask(CredentialStorage(store).save(kCompany, email(role), oldPassword(role)));
    }

    // Every column of the local row but the password, as JSON.
    QJsonObject localRowWithoutPassword(Role role)
    {
        QJsonObject row;
        if (role == Role::technician) {
            const TechniciansTable t;
            row = awaitTask(database()->select(t).where(t.id.equals(kTechnicianId)).getSingle()).toJson();
        } else {
            const ClientsTable t;
            row = awaitTask(database()->select(t).where(t.id.equals(kClientId)).getSingle()).toJson();
        }
        // Both spellings are removed, so the result does not depend on which one toJson uses.
        // Removing a key that is not there does nothing.
        row.remove(QStringLiteral("loginPassword"));
        row.remove(QStringLiteral("login_password"));
        return row;
    }
    // A row without a password gives an empty string.
    QString localHash(Role role)
    {
        if (role == Role::technician) {
            const TechniciansTable t;
            return awaitTask(database()->select(t).where(t.id.equals(kTechnicianId)).getSingle())
                .loginPassword.value_or(QString());
        }
        const ClientsTable t;
        return awaitTask(database()->select(t).where(t.id.equals(kClientId)).getSingle())
            .loginPassword.value_or(QString());
    }
    // Reads through the operator's client rather than the session under test, so the operator must
    // be signed in and no fault may still cover the table. For the technician the request is
    // /rest/v1/technicians?id=eq.1001. No matching row gives an empty object. The status is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    QJsonObject cloudRow(Role role)
    {
        const auto result =
            operatorApi().get("/rest/v1/" + table(role).toStdString() + "?id=eq." + std::to_string(id(role)));
        EXPECT_EQ(result.status, 200) << result.body;
        return result.array().isEmpty() ? QJsonObject() : result.array().first().toObject();
    }
    // Counts by table name, not by row id, so pushes queued for other tables do not count. Each
    // comparison adds 0 or 1.
    int queuedPushesOf(Role role)
    {
        const PendingPushesTable t;
        int count = 0;
        for (const PendingPush &push : awaitTask(database()->select(t).get())) {
            count += push.targetTableName == table(role);
        }
        return count;
    }
    // The change as the role's settings page runs it; the failure's reason,
    // or none when it succeeded.
    std::optional<OwnPasswordChangeFailure> change(Role role, const QString &newPassword)
    {
        QCoro::Task<void> running = role == Role::technician
                                        ? changeTechnicianOwnPassword(*container, kTechnicianId, newPassword)
                                        : changeClientOwnPassword(*container, kClientId, newPassword);
        // Only OwnPasswordChangeException becomes a return value. Any other exception passes
        // through and fails the test, so an unexpected error cannot be taken for one of the
        // expected outcomes.
        try {
            awaitTask(std::move(running));
        } catch (const OwnPasswordChangeException &failure) {
            return failure.failure();
        }
        return std::nullopt;
    }

    // Declared before the container, and members are destroyed in reverse order, so the store
    // outlives the container whose backend client was set up with it.
    FakeCredentialStore store;
    std::unique_ptr<ProviderContainer> container;

private:
    QString m_previousName;
};

} // namespace

// Each case starts a new world, records both rows, injects its faults, runs the change, lifts the
// faults and then compares. The role and outcome are separate fields, so both roles go through the
// same expectations.
TEST_F(OwnPasswordDevBackendTest, TheChangeOfEachRoleAndEachOutcome)
{
    const QString newPassword = QStringLiteral("nuova-segreta-1");
    const struct {
        const char *name;
        Role role;
        Outcome outcome;
    } cases[] = {
        {"technician unreachable", Role::technician, Outcome::unreachable},
        {"technician done", Role::technician, Outcome::done},
        {"technician not yet on the cloud", Role::technician, Outcome::provisioningRefused},
        {"client unreachable", Role::client, Outcome::unreachable},
        {"client done", Role::client, Outcome::done},
        {"client not yet on the cloud", Role::client, Outcome::provisioningRefused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // In the first round this takes down the world made before the test body, later the one of
        // the previous case. After the reset the operator signs in again, since cloudRow reads
        // through that client, and prepare seeds the company anew.
        TearDown();
        api().reset();
        ASSERT_FALSE(operatorApi().signInOperator().empty());
        prepare();
        const Role role = c.role;
        signIn(role);
        // Both snapshots are taken before the faults go in, because cloudRow itself needs an
        // answer from /rest/v1/.
        const QJsonObject otherColumns = localRowWithoutPassword(role);
        const QJsonObject cloudBefore = cloudRow(role);

        switch (c.outcome) {
        case Outcome::unreachable:
            // No answer from the backend at all.
            for (const char *path : {"/auth/v1/*", "/functions/v1/*", "/rest/v1/*"}) {
                // The count is far above the number of requests one change makes, so the fault
                // cannot run out halfway and let a later request through.
                api().injectFault(QJsonObject{{"path", path}, {"drop", true}, {"count", 1000000}});
            }
            break;
        case Outcome::done:
            break;
        case Outcome::provisioningRefused:
            // The session's check passes; the row's table cannot be reached
            // and the sign-in with the new password is refused.
            api().injectFault(QJsonObject{{"path", QStringLiteral("/rest/v1/%1*").arg(table(role))},
                                          {"drop", true},
                                          {"count", 1000000}});
            api().injectFault(
                QJsonObject{{"path", "/functions/v1/provision-user"}, {"status", 403}, {"count", 1000000}});
            break;
        }
        const std::optional<OwnPasswordChangeFailure> failure = change(role, newPassword);
        // The faults have to be lifted before the checks, since cloudRow below asks for the same
        // paths that two of the outcomes block.
        api().del("/__control/faults");

        const std::optional<SavedCredentials> remembered = awaitTask(CredentialStorage(store).load());
        ASSERT_TRUE(remembered);
        EXPECT_EQ(remembered->email, email(role));
        EXPECT_EQ(remembered->companyCode, kCompany);
        // Holds for all three outcomes: whether the change succeeds, is refused or is kept
        // locally, no other column may move.
        EXPECT_EQ(localRowWithoutPassword(role), otherColumns);
        const QJsonObject cloud = cloudRow(role);
        const QString cloudHash = cloud.value("login_password").toString();
        switch (c.outcome) {
        case Outcome::unreachable:
            EXPECT_EQ(failure, OwnPasswordChangeFailure::offline);
            EXPECT_TRUE(PasswordHash::verify(oldPassword(role), localHash(role)));
            EXPECT_EQ(cloud, cloudBefore);
            // A push left in the queue could still reach the cloud later, although the change was
            // reported as failed.
            EXPECT_EQ(queuedPushesOf(role), 0);
            EXPECT_EQ(remembered->password, oldPassword(role));
            break;
        case Outcome::done: {
            EXPECT_EQ(failure, std::nullopt);
            EXPECT_TRUE(PasswordHash::verify(newPassword, localHash(role)));
            EXPECT_TRUE(PasswordHash::verify(newPassword, cloudHash));
            EXPECT_EQ(cloud.value("login_email").toString(), email(role));
            EXPECT_EQ(remembered->password, newPassword) << "the next login form is filled with it";
            // The running session must stay usable after its own password has been replaced,
            // without a new login.
            EXPECT_TRUE(awaitTask(cloudSync()->canReachCloudAsCurrentUser()));
            // The backend account signs in with the new password, no longer
            // with the old one.
            DevBackendClient fresh(api().env());
            // signIn returns an empty string when it is refused, so the new password must give a
            // non-empty result and the old one an empty one. A separate client keeps the tokens of
            // the session under test out of this check.
            EXPECT_FALSE(fresh.signIn(email(role).toStdString(), newPassword.toStdString(), "ACME").empty());
            EXPECT_TRUE(
                fresh.signIn(email(role).toStdString(), oldPassword(role).toStdString(), "ACME").empty());
            break;
        }
        case Outcome::provisioningRefused:
            EXPECT_EQ(failure, OwnPasswordChangeFailure::notYetOnCloud);
            EXPECT_TRUE(PasswordHash::verify(newPassword, localHash(role)));
            EXPECT_TRUE(PasswordHash::verify(oldPassword(role), cloudHash)) << "the push waits in the queue";
            EXPECT_GE(queuedPushesOf(role), 1);
            // The backend refused the new password, so the old one is still what its account
            // accepts, and the remembered credentials have to keep matching the account.
            EXPECT_EQ(remembered->password, oldPassword(role));
            break;
        }
    }
}

// Overlaps the change with a local update of the same row. A change that reads the row, waits for
// the cloud and then writes the whole row back would undo that update.
TEST_F(OwnPasswordDevBackendTest, ARowChangedDuringTheCloudCheckIsNotWrittenBackStale)
{
    signIn(Role::technician);
    // The sign-in check takes a moment; a pull lands a new phone number meanwhile.
    api().injectFault(
        QJsonObject{{"path", "/rest/v1/rpc/current_session_is_valid"}, {"delayMs", 600}, {"count", 1}});
    bool finished = false;
    // A QCoro task starts at once and runs to its first suspension, so the change is already under
    // way before anything awaits it.
    QCoro::Task<void> running = changeTechnicianOwnPassword(*container, kTechnicianId, "nuova-segreta-2");
    // The coroutine reaches `finished` through the lambda object, so both must stay alive until
    // the task has ended. As locals of the test they last past the final awaitTask.
    auto watched = [&finished](QCoro::Task<void> task) -> QCoro::Task<void> {
        co_await std::move(task);
        finished = true;
    };
    QCoro::Task<void> observed = watched(std::move(running));
    // Only the phone number is set in this companion, so the update stands for a pull that brings
    // one new column.
    TechniciansCompanion pulled;
    pulled.phoneNumber = std::optional<QString>(QStringLiteral("+39 347 0000000"));
    const TechniciansTable t;
    awaitTask(database()->update(pulled, t.id.equals(kTechnicianId)));
    // Guards the test itself: had the change ended before the update, the expectations below would
    // pass without any overlap having taken place.
    ASSERT_FALSE(finished) << "the change must still be in its cloud check";
    awaitTask(std::move(observed));

    const Technician row = awaitTask(database()->select(t).where(t.id.equals(kTechnicianId)).getSingle());
    // The number from signIn, +39 333 1112223, would be back here if the change had written its
    // earlier copy of the row.
    EXPECT_EQ(row.phoneNumber, QStringLiteral("+39 347 0000000"));
    EXPECT_TRUE(
        PasswordHash::verify(QStringLiteral("nuova-segreta-2"), row.loginPassword.value_or(QString())));
}

TEST_F(OwnPasswordDevBackendTest, TheChangeFromEachRolesPageLeavesEveryOtherColumnLocallyAndInTheCloud)
{
    const QString newPassword = QStringLiteral("dalla-pagina-3");
    for (const Role role : {Role::technician, Role::client}) {
        SCOPED_TRACE(role == Role::technician ? "technician" : "client");
        TearDown();
        api().reset();
        ASSERT_FALSE(operatorApi().signInOperator().empty());
        prepare();
        signIn(role);
        // The cloud holds the row as the device does.
        if (role == Role::technician) {
            const TechniciansTable t;
            ASSERT_TRUE(awaitTask(cloudSync()->pushTechnician(
                awaitTask(database()->select(t).where(t.id.equals(kTechnicianId)).getSingle()))));
        } else {
            const ClientsTable t;
            ASSERT_TRUE(awaitTask(cloudSync()->pushClient(
                awaitTask(database()->select(t).where(t.id.equals(kClientId)).getSingle()))));
        }
        const QJsonObject otherColumns = localRowWithoutPassword(role);
        // Taken after the push above, so it holds the filled-in columns and not just the seed. The
        // password is left out because it is the one column that should differ.
        QJsonObject cloudBefore = cloudRow(role);
        cloudBefore.remove(QStringLiteral("login_password"));

        // The page's own password card, with stand-ins for the other
        // features' cards.
        const SettingsCardMount none{
            QStringLiteral("other"), QString(),
            [](ProviderContainer &, Localizer &, QObject *parent) { return new QObject(parent); }};
        // One mount serves all three foreign cards. Its empty QObject belongs to the parent it is
        // given, so nothing here has to delete it.
        const MemberSettingsViewModel::ForeignCards cards{none, none, none};
        Localizer localizer;
        SnackBarRecorder snackBars;
        // Lives inside the loop body, so the page is gone before the next round's TearDown resets
        // the container it was built on.
        std::unique_ptr<MemberSettingsViewModel> page(
            role == Role::technician ? MemberSettingsViewModel::forTechnician(*container, localizer, cards)
                                     : MemberSettingsViewModel::forClient(*container, localizer, cards));
        ChangePasswordCardViewModel *card = nullptr;
        // The lookup is repeated for up to five seconds, because qobject_cast gives null until the
        // card holds a view model of the right type.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                card = qobject_cast<ChangePasswordCardViewModel *>(
                    page->card(MemberSettingsViewModel::kPasswordCard)->viewModel());
                return card != nullptr;
            },
            5000));
        // submit hands back nothing to wait for here, so the success message marks the end of the
        // change. If it does not come, the messages that did appear are printed.
        card->submit(oldPassword(role), newPassword, newPassword);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return snackBars.texts.contains(localizer.catalogue().passwordUpdated()); }, 20000))
            << snackBars.texts.join('\n').toStdString();

        EXPECT_TRUE(PasswordHash::verify(newPassword, localHash(role)));
        EXPECT_EQ(localRowWithoutPassword(role), otherColumns);
        QJsonObject cloud = cloudRow(role);
        EXPECT_TRUE(
            PasswordHash::verify(newPassword, cloud.take(QStringLiteral("login_password")).toString()));
        // Goes column by column so that a failure names its column. A column missing from the new
        // row gives an undefined value and fails too, while a column found only in the new row is
        // not looked at.
        for (auto it = cloudBefore.begin(); it != cloudBefore.end(); ++it) {
            EXPECT_EQ(cloud.value(it.key()), it.value()) << it.key().toStdString();
        }
        // The card follows its row: the new password is now the current one.
        card->submit(newPassword, QString(), QString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card->busy(); }, 10000));
        EXPECT_EQ(card->currentError(), QString());
    }
}
