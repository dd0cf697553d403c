// The office administrator's password, changed on the office settings page
// of device A against the backend stand-in: the hash reaches the company row
// here and in the cloud, device B signs in with the new password and no
// longer with the old one, and the remembered credentials carry the new
// one. A row without a stored password accepts no current password, and
// nothing changes, here or in the cloud. With a legal document pending, the
// office shell starts no tour until the document is accepted.
#include "sync_device.h"

#include "app/app_pages.h"
#include "app/office_settings_page.h"
#include "core/legal/pending_legal_documents.h"
#include "core/session/credential_storage.h"
#include "core/tenant/company_license_by_code_provider.h"
#include "core/tour/tour_auto_start.h"
#include "core/utils/password_hash.h"
#include "features/office/presentation/screens/legal_update_view_model.h"
#include "features/office/presentation/screens/office_shell_view_model.h"
#include "features/settings/presentation/cards/account/change_password_card_view_model.h"
#include "features/settings/presentation/cards/office_page/office_settings_screen_view_model.h"
#include "features/tour/presentation/providers/tour_providers.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

#include "features/auth/app_container_fixture.h"
#include "support/fake_preferences.h"

#include <QSignalSpy>

using namespace devbackend_testing;

namespace {

const QString kCompany = QStringLiteral("ACME");
const QString kOldPassword = QStringLiteral("office-pass-ACME");

// Device A is the fixture's own container, with its database and cloud session; device B is a
// throwaway device built for each sign-in check. A test drives a view model on A, waits for a
// snack bar or a state change, then compares three places: the local company row, the cloud row
// read through the operator API, and what B can sign in with.
class OfficeSettingsDevBackendTest : public AppContainerTest {
protected:
    // The base call comes first because the rest uses the container, database and cloud it
    // provides. Each test therefore starts signed in, with the company row pulled and the old
    // password remembered.
    void prepare() override
    {
        AppContainerTest::prepare();
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(awaitTask(cloud()->startCloudSession(kCompany, email(), kOldPassword)),
                  CloudSessionState::active);
        // The cloud session above and the app's session are separate states, so the office role is
        // put into the container by hand.
        AppSession office;
        office.role = AppRole::office;
        office.companyCode = kCompany;
        office.email = email();
        container->notifier(sessionProvider).setState(office);
        // Starting from the old password makes the later check of the saved one meaningful: it can
        // only pass if the change rewrote the credentials.
        awaitTask(CredentialStorage(remembered).save(kCompany, email(), kOldPassword));
        // Brings the company row into the local database; the password card appears only once that
        // row is there.
        awaitTask(cloud()->refreshLicense(database(), kCompany));
        localizer.setLocale(QStringLiteral("it"));
        appScaffoldMessengerKey().attach(&messenger);
        QObject::connect(&messenger, &ScaffoldMessenger::snackBarRequested,
                         [this](const QString &text) { snackBars.append(text); });
    }
    void TearDown() override
    {
        // The key is reached through a global function while the messenger is a member of this
        // fixture, so it is detached before the messenger is destroyed.
        appScaffoldMessengerKey().attach(nullptr);
        AppContainerTest::TearDown();
    }

    static QString email() { return QString::fromStdString(officeEmail("ACME")); }
    std::optional<CompanyLicense> localRow()
    {
        const CompanyLicensesTable t;
        return awaitTask(database()->select(t).where(t.companyCode.equals(kCompany)).getSingleOrNull());
    }
    // Reads the backend directly, past the app's own database. A missing row and a null password
    // both give an empty string.
    QString cloudHash()
    {
        const QJsonArray rows = operatorApi().get("/rest/v1/company_licenses?company_code=eq.ACME").array();
        return rows.isEmpty() ? QString() : rows.first().toObject().value("admin_password").toString();
    }
    // Whether another device signs in as the office with that password.
    bool deviceBSignsIn(const QString &password)
    {
        // The counter gives each call a new database file, b1.sqlite, then b2.sqlite, so no
        // session or row from an earlier sign-in can influence the next.
        SyncDevice device(dir.filePath(QStringLiteral("b%1.sqlite").arg(++m_devices)),
                          QUrl(QString::fromStdString(api().env().url)),
                          QString::fromStdString(api().env().publishableKey));
        device.backend().setRequestTimeout(std::chrono::seconds(5));
        // Opening stays outside the try block: a device that cannot open throws into the test
        // instead of passing for a refused password.
        awaitTask(device.open());
        try {
            awaitTask(device.signIn({kCompany, email(), password}));
        } catch (const std::exception &) {
            // Any standard exception counts as a refusal, so a false result says most next to a
            // successful sign-in with another password.
            return false;
        }
        return true;
    }
    // The page's password card, once the company row shows it.
    ChangePasswordCardViewModel *passwordCard(OfficeSettingsScreenViewModel &page)
    {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. Callers check the returned pointer, which is null if the view model has
        // another type.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return page.shownCards().contains(OfficeSettingsCardId::adminPassword); }, 10000));
        return qobject_cast<ChangePasswordCardViewModel *>(
            page.createCardViewModel(kCompany + QStringLiteral(":adminPassword"), &page));
    }

    QTemporaryDir dir;
    Localizer localizer;
    ScaffoldMessenger messenger;
    QStringList snackBars;

private:
    int m_devices = 0;
};

TEST_F(OfficeSettingsDevBackendTest, TheNewPasswordHoldsOnTheOtherDeviceAndTheOldOneNoLonger)
{
    // Baseline: the old password works on B first, so its later refusal is due to the change.
    ASSERT_TRUE(deviceBSignsIn(kOldPassword));
    OfficeSettingsScreenViewModel page(*container, localizer, officeSettingsMounts());
    ChangePasswordCardViewModel *card = passwordCard(page);
    ASSERT_TRUE(card);
    QSignalSpy cleared(card, &ChangePasswordCardViewModel::fieldsCleared);

    card->submit(kOldPassword, QStringLiteral("nuova-pass-1"), QStringLiteral("nuova-pass-1"));
    // Waits for any snack bar, not just the success text, so a failure message shows up in the
    // comparison below instead of as a timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snackBars.isEmpty(); }, 20000));
    EXPECT_EQ(snackBars, QStringList{localizer.catalogue().passwordUpdated()});
    EXPECT_EQ(cleared.count(), 1);

    const std::optional<CompanyLicense> row = localRow();
    ASSERT_TRUE(row && row->adminPassword);
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("nuova-pass-1"), *row->adminPassword));
    // String equality: the cloud holds the very hash stored here, not merely another one that
    // accepts the same password.
    EXPECT_EQ(cloudHash(), *row->adminPassword);
    EXPECT_TRUE(deviceBSignsIn(QStringLiteral("nuova-pass-1")));
    EXPECT_FALSE(deviceBSignsIn(kOldPassword));
    const auto saved = awaitTask(CredentialStorage(remembered).load());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->password, QStringLiteral("nuova-pass-1"));

    // The card now checks against the new hash: a second change from it
    // takes the new password as the current one.
    card->submit(QStringLiteral("nuova-pass-1"), QStringLiteral("nuova-pass-2"),
                 QStringLiteral("nuova-pass-2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return snackBars.size() == 2; }, 20000));
    EXPECT_EQ(snackBars.last(), localizer.catalogue().passwordUpdated());
    EXPECT_TRUE(deviceBSignsIn(QStringLiteral("nuova-pass-2")));
}

TEST_F(OfficeSettingsDevBackendTest, WithoutAStoredPasswordNoCurrentPasswordIsAccepted)
{
    CompanyLicensesCompanion none;
    // The explicit empty optional makes the update write null to the column.
    none.adminPassword = std::optional<QString>();
    awaitTask(database()->update(none, CompanyLicensesTable().companyCode.equals(kCompany)));
    const QString before = cloudHash();
    OfficeSettingsScreenViewModel page(*container, localizer, officeSettingsMounts());
    ChangePasswordCardViewModel *card = passwordCard(page);
    ASSERT_TRUE(card);

    // The old password is still valid in the cloud, and an empty one might be taken to match an
    // absent hash; both must be refused.
    for (const QString &current : {kOldPassword, QString()}) {
        card->submit(current, QStringLiteral("nuova-pass-1"), QStringLiteral("nuova-pass-1"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card->busy() && !card->currentError().isEmpty(); }, 10000));
    }
    // Nothing signals that a write did not happen, so a fixed pause gives a late snack bar or
    // cloud change time to appear.
    QTest::qWait(300);
    EXPECT_TRUE(snackBars.isEmpty());
    EXPECT_FALSE(localRow()->adminPassword);
    EXPECT_EQ(cloudHash(), before);
    EXPECT_TRUE(deviceBSignsIn(kOldPassword));
}

TEST_F(OfficeSettingsDevBackendTest, WithALegalDocumentPendingTheTourWaitsUntilItIsAccepted)
{
    FakePreferences preferences;
    // The flag is static and outlives a single test, so it is cleared here and again at the end to
    // keep the result independent of test order.
    TourAutoStart::clearStartedThisRun();
    // A new version makes the document pending again. Integer division by 100 accepts any 2xx
    // status: 200 and 204 both give 2.
    ASSERT_EQ(
        operatorApi()
                .patch("/rest/v1/legal_documents?code=eq.privacy", QJsonObject{{"version", "2031-02-01"}})
                .status /
            100,
        2);
    OfficeShellViewModel shell(*container, localizer, officeSectionMounts());
    shell.shown(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.legalGate(); }, 10000));
    // The gate is already up; the pause gives a wrongly started tour time to show itself before
    // the two negative checks.
    QTest::qWait(500);
    EXPECT_FALSE(container->read(tourControllerProvider).active);
    EXPECT_FALSE(TourAutoStart::startedThisRun());

    const AsyncValue<QList<LegalDocument>> owed = container->read(pendingLegalDocumentsProvider);
    ASSERT_TRUE(owed.hasValue() && !owed.value().isEmpty());
    LegalUpdateViewModel gate(*container, localizer, owed.value());
    gate.setClausesApproved(true);
    gate.accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.legalGate(); }, 10000));
    // The tour has its own wait because it need not be active at the moment the gate drops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return container->read(tourControllerProvider).active; }, 5000));
    const TourState tour = container->read(tourControllerProvider);
    ASSERT_TRUE(tour.currentStep());
    EXPECT_EQ(tour.currentStep()->id, QStringLiteral("office.benvenuto"));
    TourAutoStart::clearStartedThisRun();
}

} // namespace
