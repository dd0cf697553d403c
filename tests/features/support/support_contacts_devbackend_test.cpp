// The support contacts against the backend stand-in: the operator saves them
// through the admin card and an office device reads them after its next
// sign-in; a cleared e-mail, both values cleared, a device offline with its
// cache, and saves that reach no row.
#include "features/support/support_contacts.h"
#include "features/support/support_contacts_cards.h"

#include "core/cloud/backend_client.h"
#include "core/cloud/backend_client_setup.h"
#include "core/cloud/cloud_row_readers.h"
#include "core/cloud/supabase_client_provider.h"
#include "core/session/session_providers.h"
#include "l10n/generated/app_localizations.h"

#include "devbackend/devbackend_fixture.h"
#include "support/app_sessions.h"
#include "support/await_task.h"
#include "support/backend_sign_in.h"
#include "support/fake_credential_store.h"
#include "support/fake_preferences.h"
#include "support/fake_url_launcher.h"
#include "support/snack_bar_recorder.h"

#include <QTest>

using namespace devbackend_testing;

namespace {

// The diagnostic lines printed during a test.
QStringList g_lines;
// Type and context are ignored, so warnings, debug output and lines from elsewhere in the process
// are kept too. Tests that count lines therefore filter by the "[Assistenza]" prefix.
void keepLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_lines << message;
}

// One device: its own preferences, credential store, container and backend
// client (not yet signed in).
struct Device {
    // Members are destroyed in reverse order: the client handle goes first, then the container,
    // and the credential store handed to the backend setup goes after both. Keep this order when
    // adding a member.
    FakePreferences preferences;
    FakeCredentialStore store;
    ProviderContainer container;
    Localizer localizer;
    std::shared_ptr<BackendClient> client;

    // Blocks until the backend setup has finished, because the client is read from the container
    // right afterwards.
    explicit Device(const DevBackendEnv &env)
    {
        localizer.setLocale(QStringLiteral("it"));
        awaitTask(initializeBackendClient(container, QUrl(QString::fromStdString(env.url)),
                                          QString::fromStdString(env.publishableKey), store));
        client = container.read(supabaseClientProvider).value();
        // Shorter than the 8000 ms the failure tests wait, so a request that runs into this limit
        // still ends within their wait.
        client->setRequestTimeout(std::chrono::seconds(5));
    }
};

class SupportContactsTest : public DevBackendTest {
protected:
    // The assertion leaves prepare() early when seeding fails. The handler is then not installed
    // and previousHandler keeps its nullptr.
    void prepare() override
    {
        ASSERT_NO_FATAL_FAILURE(seedCompany("A", 100));
        // g_lines outlives the single test, so lines kept by an earlier one are dropped before the
        // handler starts adding new ones.
        g_lines.clear();
        previousHandler = qInstallMessageHandler(keepLine);
    }
    // Must undo prepare(), or keepLine would go on swallowing the output of later tests. With
    // previousHandler still nullptr Qt returns to its default handler.
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // The company code is std::nullopt for the operator, who belongs to no company here, and "A"
    // for the office account.
    void signIn(BackendClient &backend, const std::string &email, const std::string &password,
                const std::optional<std::string> &companyCode)
    {
        signInBackend(api(), backend, email, password, companyCode);
    }
    // Backend account first, session second, the reverse of signInOffice(): when the session
    // changes, the client is already signed in.
    void signInOperator(Device &device)
    {
        signIn(*device.client, api().env().operatorEmail, api().env().operatorPassword, std::nullopt);
        device.container.notifier(sessionProvider)
            .setState(sessionOf(AppRole::superAdmin, "SUPERADMIN", "Operatore"));
    }
    // The office signs in as the program does: the session first, the
    // backend account a moment later.
    void signInOffice(Device &device)
    {
        device.container.notifier(sessionProvider).setState(sessionOf(AppRole::office, "A", "Ufficio A"));
        signIn(*device.client, officeEmail("A"), "office-pass-A", "A");
    }

    // Reads the table with the operator's own API access, past the devices and their caches, so a
    // test sees what was really stored. The query has no filter and the first row is taken, so the
    // table must not be empty.
    QJsonObject cloudRow()
    {
        const HttpResult result = operatorApi().get("/rest/v1/support_contacts?select=*");
        EXPECT_EQ(result.status, 200) << result.body;
        return result.array().first().toObject();
    }

    // Types into the operator's card and saves; the snack bar shown.
    QString saveAsOperator(const QString &email, const QString &whatsapp)
    {
        // A separate device for each save, gone on return: an office device created later can get
        // the values from the backend only.
        Device device(api().env());
        signInOperator(device);
        SnackBarRecorder snackBars;
        SupportContactsAdminViewModel card(device.container, device.localizer);
        // The fields are typed after the card has filled itself, so the order of the two is fixed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return card.prefilled(); }, 5000));
        card.setEmail(email);
        card.setWhatsapp(whatsapp);
        card.save();
        // save() must raise saving() before it returns. Otherwise the wait below could pass at
        // once, before the save had begun.
        EXPECT_TRUE(card.saving());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !card.saving(); }, 5000));
        EXPECT_EQ(snackBars.texts.size(), 1);
        // value(0) yields an empty string when no snack bar was shown, so the caller's comparison
        // fails without an index out of range.
        return snackBars.texts.value(0);
    }

    QtMessageHandler previousHandler = nullptr;
};

// The operator's device lives in an inner block and is gone before the office's device is created.
// The two have separate preferences, so the contacts can travel between them through the backend
// only.
TEST_F(SupportContactsTest, TheOperatorSavesAndAnOfficeDeviceShowsBothButtonsAfterItsNextSignIn)
{
    {
        Device device(api().env());
        signInOperator(device);
        SnackBarRecorder snackBars;
        SupportContactsAdminViewModel card(device.container, device.localizer);
        // Filled once from the seeded row.
        ASSERT_TRUE(QTest::qWaitFor([&] { return card.prefilled(); }, 5000));
        EXPECT_EQ(card.email(), "support@vantoro.local");
        EXPECT_EQ(card.whatsapp(), "");
        // Outer blanks are typed on purpose: the row must hold the trimmed texts, while the
        // blanks, dot and dash inside the number stay as typed.
        card.setEmail("  assistenza@vantoro.it ");
        card.setWhatsapp(" +39 333 123.45-67 ");
        // Five seconds of slack, so that a backend clock slightly behind this one does not fail
        // the comparison with updated_at.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-5);
        card.save();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card.saving(); }, 5000));
        EXPECT_EQ(snackBars.texts, QStringList{device.localizer.catalogue().supportAdminSaved()});
        const QJsonObject row = cloudRow();
        EXPECT_EQ(row.value("email").toString(), "assistenza@vantoro.it");
        EXPECT_EQ(row.value("whatsapp").toString(), "+39 333 123.45-67");
        const std::optional<QDateTime> updatedAt = instantFromWire(row.value("updated_at").toString());
        ASSERT_TRUE(updatedAt);
        EXPECT_GE(*updatedAt, before);
        // The operator's own device reads them again.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return device.preferences.getString(support_contacts::kWhatsappKey) == "+39 333 123.45-67";
            },
            5000));
    }

    Device office(api().env());
    FakeUrlLauncher launcher;
    SupportCardViewModel card(office.container, office.localizer);
    // Signed out and with an empty cache, loading still has to end, and the card then shows the
    // unavailable line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.contacts()->loading(); }, 5000));
    EXPECT_TRUE(card.unavailable());
    signInOffice(office);
    // The same card, created before the sign-in, has to pick up the contacts. The wait also covers
    // the time between the session and the backend account.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.showsEmail() && card.showsWhatsapp(); }, 5000));
    EXPECT_FALSE(card.unavailable());
    EXPECT_EQ(card.email(), "assistenza@vantoro.it");
    card.openEmail();
    card.openWhatsapp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.opened.size() == 2; }, 5000));
    // The subject joins the version, a middle dot (%C2%B7 in UTF-8) and the company code of the
    // session, here "A".
    EXPECT_EQ(launcher.opened[0].toString(QUrl::FullyEncoded),
              "mailto:assistenza@vantoro.it?subject=Vantoro%201.1.4%20%C2%B7%20A");
    // The chat address takes the digits alone: "+39 333 123.45-67" becomes 393331234567.
    EXPECT_EQ(launcher.opened[1].toString(QUrl::FullyEncoded), "https://wa.me/393331234567");
    // What was read from the cloud is also written to the device's cache, which the offline test
    // relies on.
    EXPECT_EQ(office.preferences.values.value(support_contacts::kEmailKey), "assistenza@vantoro.it");
}

TEST_F(SupportContactsTest, ClearedValuesBecomeNullAndTheOfficeShowsWhatRemains)
{
    const struct {
        const char *name;
        QString email;
        QString whatsapp;
        bool showsEmail;
        bool showsWhatsapp;
        bool unavailable;
    } cases[] = {
        {"e-mail cleared", "", "+39 333 1234567", false, true, false},
        {"both cleared", "", "", false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(saveAsOperator(c.email, c.whatsapp), "Contatti salvati.");
        const QJsonObject row = cloudRow();
        // isNull() tells a stored null from a stored empty text; toString() would give "" for
        // both.
        EXPECT_EQ(row.value("email").isNull(), c.email.isEmpty());
        EXPECT_EQ(row.value("whatsapp").isNull(), c.whatsapp.isEmpty());

        Device office(api().env());
        // An outdated address in the cache. If the cleared value did not overwrite it, the e-mail
        // button would still appear.
        office.preferences.setString(support_contacts::kEmailKey, "vecchio@vantoro.it");
        signInOffice(office);
        SupportCardViewModel card(office.container, office.localizer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card.contacts()->loading(); }, 5000));
        EXPECT_EQ(card.showsEmail(), c.showsEmail);
        EXPECT_EQ(card.showsWhatsapp(), c.showsWhatsapp);
        EXPECT_EQ(card.unavailable(), c.unavailable);
        // The cache holds what the cloud holds, null as an empty text.
        EXPECT_EQ(office.preferences.getString(support_contacts::kEmailKey), c.email);
        EXPECT_EQ(office.preferences.getString(support_contacts::kWhatsappKey), c.whatsapp);
    }
}

TEST_F(SupportContactsTest, OfflineTheDeviceShowsTheContactsItReadLast)
{
    Device office(api().env());
    office.preferences.setString(support_contacts::kEmailKey, "assistenza@vantoro.it");
    office.preferences.setString(support_contacts::kWhatsappKey, "+39 333 1234567");
    signInOffice(office);
    // Injected after the sign-in and before the card exists, so signing in works and the card's
    // own read is what fails.
    api().injectFault(QJsonObject{{"path", "/rest/v1/support_contacts"}, {"drop", true}, {"count", 5}});
    // Drops the lines printed while signing in, so the count below covers the card's read alone.
    g_lines.clear();
    SupportCardViewModel card(office.container, office.localizer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.contacts()->loading(); }, 8000));
    EXPECT_TRUE(card.showsEmail());
    EXPECT_TRUE(card.showsWhatsapp());
    EXPECT_EQ(card.email(), "assistenza@vantoro.it");
    // The text after the colon is left open, since the reason can differ. One failed load must
    // print one line, not one for each attempt.
    EXPECT_EQ(g_lines.filter("[Assistenza] contatti non letti dal Cloud: ").size(), 1)
        << g_lines.join("\n").toStdString();
}

// The row is not written: an account the access rules leave out updates no
// row (the backend answers with none), and an unreachable backend none at
// all. Both tell the operator; the typed values stay.
TEST_F(SupportContactsTest, ASaveThatUpdatesNoRowSaysItFailed)
{
    const struct {
        const char *name;
        bool reachable;
    } cases[] = {{"office account", true}, {"backend unreachable", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Device office(api().env());
        signInOffice(office);
        SnackBarRecorder snackBars;
        SupportContactsAdminViewModel card(office.container, office.localizer);
        // Typed without waiting for prefilled(). The check of email() at the end requires that
        // neither the filling nor the failed save replaces the text.
        card.setEmail("intruso@example.com");
        if (!c.reachable) {
            // Limited to PATCH, so reads of the same path, such as the one in cloudRow(), still
            // get through.
            api().injectFault(
                QJsonObject{{"path", "/rest/v1/support_contacts"}, {"method", "PATCH"}, {"drop", true}});
        }
        g_lines.clear();
        card.save();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card.saving(); }, 8000));
        // Both causes end in the same message, so for the user a refused update looks like a
        // missing connection.
        EXPECT_EQ(snackBars.texts, QStringList{"Operazione non riuscita: serve la connessione."});
        EXPECT_EQ(g_lines.filter("[Assistenza] contatti non salvati: ").size(), 1);
        EXPECT_EQ(card.email(), "intruso@example.com");
        // The seeded address is still there, read with the operator's access, so neither attempt
        // changed the row.
        EXPECT_EQ(cloudRow().value("email").toString(), "support@vantoro.local");
    }
}

} // namespace
