// The login page's decisions: validation, who gets a company code, the
// messages of the sign-in failures in the current language, remembering and
// forgetting, the session, the prefill's precedence and the revoked-session
// message.
#include "features/auth/presentation/screens/login_view_model.h"

#include "fake_login_actions.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/language_providers.h"
#include "core/i18n/localizer_binding.h"
#include "core/session/session_providers.h"

#include "support/fake_preferences.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives LoginViewModel without QML: a test types through the setters, calls submit, then reads
// the error, the busy flag and the session held by the container. FakeLoginActions decides how a
// sign-in ends (nextResult, unexpectedError, holdSignIn) and records what the view model asked of
// it. Sign-in and prefill finish only once the event loop has run, so settle stands between an
// action and its checks. A test that loops over cases keeps one fixture, so the fake's records and
// settings and the container's state carry over from pass to pass unless the test resets them.
const QString kOperator = QStringLiteral("operator@vantoro.test");

class LoginViewModelTest : public ::testing::Test {
protected:
    // The members, the binding among them, are already built when this body runs, so the Italian
    // locale arrives as a change of the provider.
    LoginViewModelTest()
    {
        container.notifier(devicePreferredLocalesProvider).setState({QStringLiteral("it-IT")});
    }

    // Settles before returning, so the prefill has ended and cannot overwrite what a test types
    // next. With holdPrefill set, the prefill is still waiting when the page is handed out.
    std::unique_ptr<LoginViewModel> makeViewModel()
    {
        auto viewModel = std::make_unique<LoginViewModel>(container, localizer, actions, kOperator);
        settle();
        return viewModel;
    }

    // Lets detached work (prefill, sign-in, the deferred clean-up) finish.
    static void settle() { QTest::qWait(20); }

    // Read from the container and not from the view model, so it also answers after the page is
    // gone.
    std::optional<AppSession> session() { return container.read(sessionProvider); }

    // Declared before the container, so the preferences are in place when it is built and outlive
    // it: members are destroyed in reverse order.
    FakePreferences preferences;
    ProviderContainer container;
    Localizer localizer;
    // Takes the container and the localizer, so it has to stay below both.
    LocalizerBinding binding{container, localizer};
    // The fixture keeps its own share, so a test can release a held sign-in and read the records
    // after the view model is destroyed.
    std::shared_ptr<FakeLoginActions> actions = std::make_shared<FakeLoginActions>();
};

} // namespace

TEST_F(LoginViewModelTest, ValidationBeforeSigningIn)
{
    const struct {
        QString email;
        QString password;
        QString companyCode;
        QString errorKey; // "" when the sign-in goes ahead
    } cases[] = {
        {QString(), QStringLiteral("secret"), QStringLiteral("ACME"),
         QStringLiteral("loginErrorMissingCredentials")},
        {QStringLiteral("   "), QStringLiteral("secret"), QStringLiteral("ACME"),
         QStringLiteral("loginErrorMissingCredentials")},
        // An empty password, whatever is in the other inputs.
        {QStringLiteral("anna@acme.it"), QString(), QStringLiteral("ACME"),
         QStringLiteral("loginErrorMissingCredentials")},
        {kOperator, QString(), QString(), QStringLiteral("loginErrorMissingCredentials")},
        {QStringLiteral("anna@acme.it"), QStringLiteral("secret"), QStringLiteral("  "),
         QStringLiteral("loginErrorMissingCompanyCode")},
        // A password of blanks is a password: it is never trimmed.
        {QStringLiteral("anna@acme.it"), QStringLiteral("  "), QStringLiteral("ACME"), QString()},
        {QStringLiteral(" Operator@Vantoro.TEST "), QStringLiteral("secret"), QString(), QString()},
    };
    for (const auto &c : cases) {
        // The fake is shared by the cases: without this, the sign-in of the sixth case would still
        // count in the seventh, giving 2 instead of 1.
        actions->signIns.clear();
        const auto viewModel = makeViewModel();
        viewModel->setEmail(c.email);
        viewModel->setPassword(c.password);
        viewModel->setCompanyCode(c.companyCode);
        viewModel->submit();
        settle();
        EXPECT_EQ(viewModel->errorKey(), c.errorKey) << c.email.toStdString();
        EXPECT_EQ(actions->signIns.size(), c.errorKey.isEmpty() ? 1 : 0) << c.email.toStdString();
        // Holds for both kinds of case: a refused submission never leaves the page busy, and an
        // accepted one has ended by now.
        EXPECT_FALSE(viewModel->busy());
    }
}

TEST_F(LoginViewModelTest, OperatorEmailHidesTheCompanyCodeAndIsNeverRemembered)
{
    const auto viewModel = makeViewModel();
    EXPECT_TRUE(viewModel->companyCodeVisible());
    viewModel->setEmail(QStringLiteral("  OPERATOR@vantoro.Test "));
    EXPECT_FALSE(viewModel->companyCodeVisible());
    // With the company code hidden no input follows the password, so the enter key there sends the
    // form.
    EXPECT_TRUE(viewModel->passwordEnterSubmits());
    // The operator's address with ".it" added: a comparison by prefix would hide the company code
    // here, so the whole address has to match.
    viewModel->setEmail(QStringLiteral("operator@vantoro.test.it"));
    EXPECT_TRUE(viewModel->companyCodeVisible());
    EXPECT_FALSE(viewModel->passwordEnterSubmits());
    // A build without an operator e-mail has no operator, not even for an
    // empty input.
    const LoginViewModel withoutOperator(container, localizer, actions, QString());
    // The operator e-mail and the input are both empty here, so a plain comparison of the two
    // would take the untouched page for the operator's.
    EXPECT_TRUE(withoutOperator.companyCodeVisible());

    viewModel->setEmail(QStringLiteral(" Operator@Vantoro.test"));
    viewModel->setPassword(QStringLiteral("master"));
    viewModel->setCompanyCode(QStringLiteral("ACME")); // left over, not sent
    // Switched on so that the empty remembers below shows the operator's rule at work, not an
    // unticked box.
    viewModel->setRemember(true);
    actions->nextResult = sessionOf(AppRole::superAdmin, QStringLiteral("SUPERADMIN"));
    viewModel->submit();
    settle();
    ASSERT_EQ(actions->signIns.size(), 1);
    EXPECT_EQ(actions->signIns[0].companyCode, std::nullopt);
    EXPECT_EQ(actions->signIns[0].email, QStringLiteral("Operator@Vantoro.test")); // trimmed, case kept
    ASSERT_TRUE(session());
    EXPECT_EQ(session()->role, AppRole::superAdmin);
    EXPECT_TRUE(actions->remembers.isEmpty());
    // The operator's sign-in takes the forgetting path although remember is on.
    EXPECT_EQ(actions->forgets, 1);
    ASSERT_EQ(actions->syncsStarted.size(), 1);
    EXPECT_EQ(actions->syncsStarted[0], *session());
}

TEST_F(LoginViewModelTest, SuccessfulSignInRemembersOrForgets)
{
    for (const bool remember : {true, false}) {
        // The counts below are exact for one pass, so both records start from nothing. signIns
        // keeps growing, which is why the checks use its last entry.
        actions->remembers.clear();
        actions->forgets = 0;
        const auto viewModel = makeViewModel();
        viewModel->setEmail(QStringLiteral("  Anna@Acme.it "));
        viewModel->setPassword(QStringLiteral(" pass word "));
        viewModel->setCompanyCode(QStringLiteral(" acme "));
        viewModel->setRemember(remember);
        // Attached after the inputs are set, so it counts only the changes that submit causes.
        QSignalSpy busy(viewModel.get(), &LoginViewModel::busyChanged);
        viewModel->submit();
        settle();
        ASSERT_EQ(actions->signIns.size() > 0, true);
        EXPECT_EQ(actions->signIns.last().companyCode,
                  QStringLiteral("acme")); // trimmed; upper case is the service's
        EXPECT_EQ(actions->signIns.last().password, QStringLiteral(" pass word "));
        ASSERT_TRUE(session()) << remember;
        EXPECT_EQ(session()->companyCode, QStringLiteral("ACME"));
        if (remember) {
            ASSERT_EQ(actions->remembers.size(), 1);
            // Recorded as company code, e-mail, password: the first two trimmed, the password with
            // its blanks, since without them it would be another password.
            EXPECT_EQ(actions->remembers[0],
                      (QStringList{QStringLiteral("acme"), QStringLiteral("Anna@Acme.it"),
                                   QStringLiteral(" pass word ")}));
            EXPECT_EQ(actions->forgets, 0);
        } else {
            EXPECT_TRUE(actions->remembers.isEmpty());
            EXPECT_EQ(actions->forgets, 1);
        }
        EXPECT_EQ(busy.size(), 2); // on, then off
        EXPECT_FALSE(viewModel->busy());
        EXPECT_EQ(viewModel->errorKey(), QString());
    }
}

TEST_F(LoginViewModelTest, FailuresShowTheirMessageInTheCurrentLanguage)
{
    const struct {
        SignInFailure failure;
        QString key;
        QString italian;
        QString german;
    } cases[] = {
        {SignInFailure::invalidCredentials, QStringLiteral("loginErrorInvalidCredentials"),
         QStringLiteral("Credenziali non valide. Verifica Email, Password e Codice Azienda."),
         QStringLiteral("Ungültige Zugangsdaten. Prüfen Sie E-Mail, Passwort und Firmencode.")},
        {SignInFailure::tooManyAttempts, QStringLiteral("loginErrorTooManyAttempts"),
         QStringLiteral("Troppi tentativi non riusciti. Riprova tra 15 minuti."),
         QStringLiteral("Zu viele Fehlversuche. Versuchen Sie es in 15 Minuten erneut.")},
        {SignInFailure::accountNotOnDevice, QStringLiteral("loginErrorAccountNotOnDevice"),
         QStringLiteral("Account non ancora presente su questo dispositivo e server non raggiungibile. "
                        "Collegati a internet per il primo accesso."),
         QStringLiteral("Dieses Konto ist noch nicht auf dem Gerät und der Server ist nicht erreichbar. "
                        "Stellen Sie für die erste Anmeldung eine Internetverbindung her.")},
    };
    for (const auto &c : cases) {
        // Each pass ends in German, so the language goes back to Italian before the next page is
        // made.
        container.notifier(languageControllerProvider).select(AppLanguage::byCode(QStringLiteral("it")));
        const auto viewModel = makeViewModel();
        viewModel->setEmail(QStringLiteral("anna@acme.it"));
        viewModel->setPassword(QStringLiteral("wrong"));
        viewModel->setCompanyCode(QStringLiteral("ACME"));
        actions->nextResult = c.failure;
        viewModel->submit();
        settle();
        EXPECT_EQ(viewModel->errorKey(), c.key);
        EXPECT_EQ(viewModel->errorText(), c.italian);
        EXPECT_FALSE(viewModel->busy());
        EXPECT_FALSE(session());
        // The inputs stay as typed.
        EXPECT_EQ(viewModel->password(), QStringLiteral("wrong"));

        // Switching the language re-renders the message without a new submission.
        QSignalSpy changed(viewModel.get(), &LoginViewModel::errorChanged);
        viewModel->languageMenu()->choose(QStringLiteral("de"));
        // At least one signal, not an exact number: what matters is that QML is told to read the
        // text again.
        EXPECT_GE(changed.size(), 1);
        // The key does not depend on the language; only the text looked up for it changes.
        EXPECT_EQ(viewModel->errorKey(), c.key);
        EXPECT_EQ(viewModel->errorText(), c.german);
    }
}

// An error outside the SignInFailure values gets no message on the page: it goes to the global
// handler, and the page becomes usable again.
TEST_F(LoginViewModelTest, UnexpectedFailureClearsBusyAndGoesToTheUncaughtErrorHandling)
{
    QStringList reported;
    // The handler is global and this one writes to a local list, so the previous one is kept to be
    // put back.
    const UncaughtErrors::Handler previous =
        UncaughtErrors::setHandler([&reported](std::exception_ptr error, const QString &) {
            reported.append(UncaughtErrors::describe(error));
            return true;
        });
    const auto viewModel = makeViewModel();
    viewModel->setEmail(QStringLiteral("anna@acme.it"));
    viewModel->setPassword(QStringLiteral("secret"));
    viewModel->setCompanyCode(QStringLiteral("ACME"));
    actions->unexpectedError = QStringLiteral("disk I/O error");
    viewModel->submit();
    settle();
    // Put back before the checks: a failing ASSERT returns at once and would leave a handler that
    // refers to a list already destroyed.
    UncaughtErrors::setHandler(previous);
    EXPECT_FALSE(viewModel->busy());
    EXPECT_EQ(viewModel->errorKey(), QString());
    EXPECT_FALSE(session());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("disk I/O error"))) << reported[0].toStdString();
}

TEST_F(LoginViewModelTest, OneSignInAtATimeWhicheverKeyOrButtonSentIt)
{
    // The fake keeps the sign-in open until release, which gives the test time to submit again
    // while busy is on.
    actions->holdSignIn = true;
    const auto viewModel = makeViewModel();
    viewModel->setEmail(QStringLiteral("anna@acme.it"));
    viewModel->setPassword(QStringLiteral("secret"));
    viewModel->setCompanyCode(QStringLiteral("ACME"));
    QSignalSpy busy(viewModel.get(), &LoginViewModel::busyChanged);
    viewModel->submit(); // the button
    settle();
    EXPECT_TRUE(viewModel->busy());
    // The enter key meanwhile, even with inputs that would not validate:
    // ignored, no second sign-in and no message.
    viewModel->submit();
    viewModel->setPassword(QString());
    // Busy has to be looked at before the validation: the other way round, the emptied password
    // would raise loginErrorMissingCredentials during a running sign-in.
    viewModel->submit();
    settle();
    EXPECT_EQ(actions->signIns.size(), 1);
    EXPECT_EQ(viewModel->errorKey(), QString());
    actions->release();
    settle();
    EXPECT_FALSE(viewModel->busy());
    EXPECT_EQ(busy.size(), 2); // on, then off
    EXPECT_EQ(actions->syncsStarted.size(), 1);
    // Remember was never switched on, so the one completed sign-in forgets once.
    EXPECT_EQ(actions->forgets, 1);

    // Once it ended, the next submission runs.
    actions->holdSignIn = false;
    // The password was emptied above; without a new one the validation would stop this submission.
    viewModel->setPassword(QStringLiteral("secret"));
    viewModel->submit();
    settle();
    EXPECT_EQ(actions->signIns.size(), 2);
}

TEST_F(LoginViewModelTest, BusyWhileSigningInAndNothingAfterThePageIsGone)
{
    actions->holdSignIn = true;
    auto viewModel = makeViewModel();
    viewModel->setEmail(QStringLiteral("anna@acme.it"));
    viewModel->setPassword(QStringLiteral("secret"));
    viewModel->setCompanyCode(QStringLiteral("ACME"));
    // Remember is on so that a sign-in carried on after the page has gone would show up in
    // remembers.
    viewModel->setRemember(true);
    viewModel->submit();
    settle();
    EXPECT_TRUE(viewModel->busy());
    viewModel.reset(); // the page goes while the sign-in runs
    actions->release();
    settle();
    // The released answer is a success, yet without its page it sets no session, starts no sync
    // and neither remembers nor forgets.
    EXPECT_FALSE(session());
    EXPECT_TRUE(actions->syncsStarted.isEmpty());
    EXPECT_TRUE(actions->remembers.isEmpty());
    EXPECT_EQ(actions->forgets, 0);
}

TEST_F(LoginViewModelTest, PrefillPrefersRememberedCredentials)
{
    actions->remembered =
        RememberedLogin{QStringLiteral("anna@acme.it"), QStringLiteral("secret"), std::nullopt};
    // Present together with the remembered login, so the checks show which of the two wins.
    actions->setup = InstallerSetup{QStringLiteral("SETUP"), QStringLiteral("setup@acme.it"), std::nullopt};
    auto viewModel = makeViewModel();
    EXPECT_EQ(viewModel->email(), QStringLiteral("anna@acme.it"));
    EXPECT_EQ(viewModel->password(), QStringLiteral("secret"));
    EXPECT_EQ(viewModel->companyCode(), QString()); // absent gives the empty text
    EXPECT_TRUE(viewModel->remember());
    // The setup is not even read once remembered credentials are found.
    EXPECT_EQ(actions->installerSetupReads, 0);

    // Only a setup file: it fills the empty inputs, never the password or
    // remember credentials, and leaves what was typed before it arrived.
    actions->remembered.reset();
    // Set before the page is made, because the prefill starts with the view model; the e-mail can
    // then be typed while it waits.
    actions->holdPrefill = true;
    viewModel = makeViewModel();
    viewModel->setEmail(QStringLiteral("typed@acme.it"));
    actions->release();
    settle();
    EXPECT_EQ(viewModel->email(), QStringLiteral("typed@acme.it"));
    // Decided input by input: the typed e-mail stays, while the company code, still empty, takes
    // the setup's value.
    EXPECT_EQ(viewModel->companyCode(), QStringLiteral("SETUP"));
    EXPECT_EQ(viewModel->password(), QString());
    EXPECT_FALSE(viewModel->remember());
}

TEST_F(LoginViewModelTest, RevokedSessionMessageShowsOnceAfterAForcedLogout)
{
    container.notifier(forcedLogoutReasonProvider).setState(ForcedLogoutReason::sessionRevoked);
    auto first = makeViewModel();
    EXPECT_EQ(first->errorKey(), QStringLiteral("loginSessionRevoked"));
    // The reason is consumed once the page is up; this page keeps showing it
    // until the next submission.
    EXPECT_FALSE(container.read(forcedLogoutReasonProvider));
    // Sent by hand, as if an input had changed: editing the form does not take the message away.
    emit first->formChanged();
    EXPECT_EQ(first->errorKey(), QStringLiteral("loginSessionRevoked"));
    first->submit(); // nothing typed
    // The validation message replaces the revoked-session one, so a submission clears it even when
    // no sign-in is sent.
    EXPECT_EQ(first->errorKey(), QStringLiteral("loginErrorMissingCredentials"));

    // The first page still exists, but the reason is already consumed, so a second page starts
    // without a message.
    const auto next = makeViewModel();
    EXPECT_EQ(next->errorKey(), QString());
}
