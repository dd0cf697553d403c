// The login page's state, prefill and submission.
#include "features/auth/presentation/screens/login_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/session/operator_account.h"
#include "core/session/session_providers.h"
#include "l10n/generated/app_localizations.h"

#include <QPointer>
#include <QTimer>

namespace {

// Holds the login page's inputs, error and busy flag, and takes them from prefill through
// submission to the session. The constructor starts prefill, which fills the form from the
// remembered credentials or else from the installer's defaults. submit checks the inputs, sets
// busy and starts runSignIn detached, which reports back through its finish callback. Because the
// page can be destroyed during a wait or by the session change, the coroutines hold it through a
// QPointer and test that before each use.
LoginMessage messageOf(SignInFailure failure)
{
    switch (failure) {
    case SignInFailure::invalidCredentials:
        return LoginMessage::invalidCredentials;
    case SignInFailure::tooManyAttempts:
        return LoginMessage::tooManyAttempts;
    case SignInFailure::accountNotOnDevice:
        return LoginMessage::accountNotOnDevice;
    }
    return LoginMessage::invalidCredentials;
}

// One sign-in, from the typed inputs to the session. Every step after the
// wait checks that the page is still there before it touches it.
QCoro::Task<> runSignIn(QPointer<LoginViewModel> screen, ProviderContainer &container,
                        std::shared_ptr<LoginActions> actions, std::optional<QString> companyCode,
                        QString email, QString password,
                        std::function<void(LoginViewModel &, std::optional<LoginMessage>)> finish)
{
    // Only a starting value: signIn either replaces it or throws, and the throw leaves the
    // function.
    SignInResult result = SignInFailure::invalidCredentials;
    try {
        result = co_await actions->signIn(companyCode, email, password);
    } catch (...) {
        // Not one of the expected failures: the page stops being busy and
        // the error goes on, unchanged, to the uncaught-error handling.
        if (screen) {
            finish(*screen, std::nullopt);
        }
        throw;
    }
    // Without the page the answer is dropped, even a successful one: no session is set and nothing
    // is remembered.
    if (!screen) {
        co_return;
    }
    if (const auto *failure = std::get_if<SignInFailure>(&result)) {
        finish(*screen, messageOf(*failure));
        co_return;
    }
    const AppSession session = std::get<AppSession>(result);
    // Read before the session changes: the new session may take the page away.
    const bool remember = screen->remember();
    container.notifier(sessionProvider).setState(session);
    // companyCode is absent for the operator, whose sign-in therefore always forgets the
    // remembered credentials.
    if (remember && companyCode) {
        actions->remember(*companyCode, email, password);
    } else {
        actions->forget();
    }
    // Runs even if the session change has removed the page; actions is held by this coroutine, not
    // borrowed from the page.
    actions->startCloudSyncAfterSignIn(email, password, session);
    // Tested again because setState above may have destroyed the page.
    if (screen) {
        finish(*screen, std::nullopt);
    }
}

} // namespace

LoginViewModel::LoginViewModel(ProviderContainer &container, Localizer &localizer,
                               std::shared_ptr<LoginActions> actions, QString operatorEmail, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_actions(std::move(actions)),
      m_operatorEmail(std::move(operatorEmail)),
      m_languageMenu(new LanguageMenuController(container, localizer, this))
{
    connect(&m_localizer, &Localizer::languageChanged, this, &LoginViewModel::languageChanged);
    // errorText is built from the current catalogue, so a visible message has to be read again
    // when the language changes.
    connect(&m_localizer, &Localizer::languageChanged, this, &LoginViewModel::errorChanged);

    // The task runs at once up to its first wait, while the constructor is still at work, so the
    // members it uses must be initialised by now.
    UncaughtErrors::runDetached(prefill());

    // After a forced logout this page says why, once: the reason is cleared
    // as soon as the page is up, so the next login page no longer shows it.
    if (m_container.read(forcedLogoutReasonProvider)) {
        m_error = LoginMessage::sessionRevoked;
        // Runs when control is back in the event loop. With this as context the timer is dropped
        // if the page is destroyed first, and the reason then stays for the next page.
        QTimer::singleShot(
            0, this, [this] { m_container.notifier(forcedLogoutReasonProvider).setState(std::nullopt); });
    }
}

void LoginViewModel::setEmail(const QString &email)
{
    // An unchanged value sends no signal, so an input field that writes back what it has just read
    // does not start another round.
    if (email != m_email) {
        m_email = email;
        emit formChanged();
    }
}

void LoginViewModel::setPassword(const QString &password)
{
    if (password != m_password) {
        m_password = password;
        emit formChanged();
    }
}

void LoginViewModel::setCompanyCode(const QString &companyCode)
{
    if (companyCode != m_companyCode) {
        m_companyCode = companyCode;
        emit formChanged();
    }
}

void LoginViewModel::setRemember(bool remember)
{
    if (remember != m_remember) {
        m_remember = remember;
        emit formChanged();
    }
}

void LoginViewModel::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    emit formChanged();
}

bool LoginViewModel::isOperatorEmail() const
{
    return OperatorAccount::isOperatorEmail(m_email, m_operatorEmail);
}

void LoginViewModel::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

void LoginViewModel::setError(std::optional<LoginMessage> error)
{
    if (error != m_error) {
        m_error = error;
        emit errorChanged();
    }
}

QString LoginViewModel::errorKey() const
{
    return m_error ? keyOf(*m_error) : QString();
}

QString LoginViewModel::errorText() const
{
    // Looked up at each call instead of being stored, so the text follows the language.
    return m_error ? textOf(m_localizer.catalogue(), *m_error) : QString();
}

void LoginViewModel::submit()
{
    // One sign-in at a time: the enter keys reach here busy or not, and a
    // second authenticate would sign in twice and start two first syncs.
    if (m_busy) {
        return;
    }
    // The inputs are copied here, so typing during the sign-in does not alter what was submitted.
    // The password is not trimmed: three spaces count as a password, while an e-mail of three
    // spaces counts as missing.
    const QString email = m_email.trimmed();
    const QString password = m_password;
    const bool isOperator = isOperatorEmail();
    // Comes before the company code check, so an entirely empty form reports the missing
    // credentials.
    if (email.isEmpty() || password.isEmpty()) {
        setError(LoginMessage::missingCredentials);
        return;
    }
    const QString companyCode = m_companyCode.trimmed();
    if (!isOperator && companyCode.isEmpty()) {
        setError(LoginMessage::missingCompanyCode);
        return;
    }
    // Must precede the start of runSignIn, which could finish without ever suspending; setting
    // busy afterwards would then leave the page busy for good.
    setBusy(true);
    // Also removes the notice of a forced logout.
    setError(std::nullopt);
    UncaughtErrors::runDetached(runSignIn(QPointer<LoginViewModel>(this), m_container, m_actions,
                                          isOperator ? std::nullopt : std::optional<QString>(companyCode),
                                          email, password,
                                          [](LoginViewModel &screen, std::optional<LoginMessage> error) {
                                              // An empty error means success or an unexpected
                                              // failure; in both cases only busy changes.
                                              if (error) {
                                                  screen.setError(error);
                                              }
                                              screen.setBusy(false);
                                          }));
}

QCoro::Task<> LoginViewModel::prefill()
{
    // self becomes null when the page is destroyed. The copy of the actions keeps them alive for
    // the calls awaited below, whatever happens to the page.
    const QPointer<LoginViewModel> self(this);
    const std::shared_ptr<LoginActions> actions = m_actions;
    const std::optional<RememberedLogin> remembered = co_await actions->loadRemembered();
    if (!self) {
        co_return;
    }
    // Remembered credentials take precedence, and the installer's defaults are then not read. The
    // fields are set directly so that formChanged is sent once for all four.
    if (remembered) {
        m_remember = true;
        m_email = remembered->email;
        m_password = remembered->password;
        m_companyCode = remembered->companyCode.value_or(QString());
        emit formChanged();
        co_return;
    }
    const std::optional<InstallerSetup> setup = co_await actions->loadInstallerSetup();
    // The second wait needs its own test of the page.
    if (!self || !setup) {
        co_return;
    }
    // What the user typed meanwhile stays.
    if (m_email.isEmpty()) {
        setEmail(setup->email.value_or(QString()));
    }
    // Each field is judged by itself: a typed e-mail does not keep the company code from being
    // filled in.
    if (m_companyCode.isEmpty()) {
        setCompanyCode(setup->companyCode.value_or(QString()));
    }
}

QString LoginViewModel::keyOf(LoginMessage message)
{
    // These keys do not depend on the language. A new message needs a case here and in textOf;
    // without one it would yield an empty string.
    switch (message) {
    case LoginMessage::missingCredentials:
        return QStringLiteral("loginErrorMissingCredentials");
    case LoginMessage::missingCompanyCode:
        return QStringLiteral("loginErrorMissingCompanyCode");
    case LoginMessage::invalidCredentials:
        return QStringLiteral("loginErrorInvalidCredentials");
    case LoginMessage::tooManyAttempts:
        return QStringLiteral("loginErrorTooManyAttempts");
    case LoginMessage::accountNotOnDevice:
        return QStringLiteral("loginErrorAccountNotOnDevice");
    case LoginMessage::sessionRevoked:
        return QStringLiteral("loginSessionRevoked");
    }
    return {};
}

QString LoginViewModel::textOf(const AppLocalizations &texts, LoginMessage message)
{
    // Must pair each message with the same entry as keyOf, so that key and text describe the same
    // error.
    switch (message) {
    case LoginMessage::missingCredentials:
        return texts.loginErrorMissingCredentials();
    case LoginMessage::missingCompanyCode:
        return texts.loginErrorMissingCompanyCode();
    case LoginMessage::invalidCredentials:
        return texts.loginErrorInvalidCredentials();
    case LoginMessage::tooManyAttempts:
        return texts.loginErrorTooManyAttempts();
    case LoginMessage::accountNotOnDevice:
        return texts.loginErrorAccountNotOnDevice();
    case LoginMessage::sessionRevoked:
        return texts.loginSessionRevoked();
    }
    return {};
}
