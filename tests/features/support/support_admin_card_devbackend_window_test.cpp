// The operator's card in a real window against the backend stand-in: the
// operator clears the e-mail and types a number, clicks Save, the button is
// busy until the row is written, and the saved message shows.
#include "features/support/support_contacts.h"
#include "features/support/support_contacts_cards.h"

#include "core/cloud/backend_client_setup.h"
#include "core/cloud/supabase_client_provider.h"
#include "core/session/session_providers.h"
#include "l10n/generated/app_localizations.h"

#include "devbackend/devbackend_fixture.h"
#include "support/app_sessions.h"
#include "support/backend_sign_in.h"
#include "support/card_window.h"
#include "support/fake_credential_store.h"
#include "support/fake_preferences.h"
#include "support/message_capture.h"
#include "support/theme_environment.h"

#include <QtQml/qqmlextensionplugin.h>

// Runs one save of the support contacts through the whole path: the keyboard and mouse events
// reach the QML card, its view model writes through the signed-in client, and the row is read back
// over the REST interface. The backend client has to be set up before the sign-in, and both come
// before the card, which loads the current contacts. The plugin imports link the QML modules
// statically into the test binary.
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_SupportPlugin)

using namespace devbackend_testing;
using namespace render_support;

namespace {

// Initialised before main runs, so the environment is registered before the tests start.
const auto *const themeEnvironment = addThemeEnvironment();

using SupportAdminCardWindow = DevBackendTest;

TEST_F(SupportAdminCardWindow, TheOperatorClearsTheEmailTypesANumberAndSaves)
{
    // Created before the window, so that warnings from loading the QML are captured too.
    MessageCapture messages;
    FakePreferences preferences;
    FakeCredentialStore store;
    ProviderContainer container;
    Localizer localizer;
    localizer.setLocale("it");
    awaitTask(initializeBackendClient(container, QUrl(QString::fromStdString(api().env().url)),
                                      QString::fromStdString(api().env().publishableKey), store));
    // Signs the client in at the backend; the session set below is the app's own notion of who is
    // working, and the card needs both.
    signInBackend(api(), *container.read(supabaseClientProvider).value(), api().env().operatorEmail,
                  api().env().operatorPassword, std::nullopt);
    container.notifier(sessionProvider).setState(sessionOf(AppRole::superAdmin, "SUPERADMIN", "Operatore"));
    SupportContactsAdminViewModel card(container, localizer);
    CardWindow view(
        QStringLiteral("import Vantoro.Support"),
        QStringLiteral(R"(SupportContactsAdminCard { width: parent.width; viewModel: window.viewModel })"),
        {{QStringLiteral("viewModel"), &card}}, QSize(1280, 800));
    ASSERT_TRUE(view.window);
    QQuickItem *email = waitUntilShown(view.window, "supportAdminEmailField");
    // Typing has to wait until the stored address has arrived, or the load could fill the field
    // again after it was cleared.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return email->property("text").toString() == "support@vantoro.local"; }, 5000));

    click(view.window, email);
    QTest::keySequence(view.window, QKeySequence::SelectAll);
    QTest::keyClick(view.window, Qt::Key_Backspace);
    click(view.window, "supportAdminWhatsappField");
    typeText(view.window, "+39 333 123.45-67");
    QQuickItem *save = item(view.window, "supportAdminSave");
    click(view.window, save);
    // Checked right after the click with no wait between, while the write is still under way.
    EXPECT_FALSE(save->isEnabled());
    expectSnackBarOnTop(view.window, localizer.catalogue().supportAdminSaved());
    EXPECT_TRUE(save->isEnabled());

    // Fetched by a separate request, so it shows what the backend stored and not what the card
    // remembers.
    const QJsonObject row =
        operatorApi().get("/rest/v1/support_contacts?select=*").array().first().toObject();
    // A cleared field is stored as null, not as an empty string; the number keeps its spaces, dot
    // and hyphen as typed.
    EXPECT_TRUE(row.value("email").isNull());
    EXPECT_EQ(row.value("whatsapp").toString(), "+39 333 123.45-67");
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join("\n").toStdString();
}

} // namespace
