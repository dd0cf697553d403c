// The sign-up page's state and its three requests.
#include "features/signup/presentation/screens/signup_view_model.h"

#include "core/billing/subscription_error.h"
#include "core/country/countries.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/app_language.h"
#include "core/i18n/language_providers.h"
#include "core/legal/legal_document.h"
#include "core/session/session_providers.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

namespace {

constexpr int kMinPasswordLength = 6;
// Serves twice: setCode() cuts the input to this length, and confirm() refuses a code of another
// length.
constexpr int kCodeLength = 6;

// The country of the device's first preferred locale, else Italy.
std::optional<Country> preselectedCountry(const QStringList &preferredLocales)
{
    if (auto country = Countries::byCode(localeCountryCode(deviceLocale(preferredLocales)))) {
        return country;
    }
    return Countries::byCode(QStringLiteral("IT"));
}

// Keeps the ASCII digits 0 to 9 in their order and drops the rest. QChar::isDigit would also
// accept the digits of other scripts.
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    return digits;
}

} // namespace

SignupViewModel::SignupViewModel(ProviderContainer &container, Localizer &localizer,
                                 std::shared_ptr<SignupActions> actions, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_actions(std::move(actions)),
      m_languageMenu(new LanguageMenuController(container, localizer, this)),
      m_country(preselectedCountry(container.read(devicePreferredLocalesProvider)))
{
    // Texts are looked up when a property is read, so a new language only needs the notify signals
    // sent again: errorChanged for the error line, formChanged for the field messages, the country
    // name and the verify text, stepChanged for the done text.
    connect(&m_localizer, &Localizer::languageChanged, this, &SignupViewModel::languageChanged);
    connect(&m_localizer, &Localizer::languageChanged, this, &SignupViewModel::errorChanged);
    connect(&m_localizer, &Localizer::languageChanged, this, &SignupViewModel::formChanged);
    connect(&m_localizer, &Localizer::languageChanged, this, &SignupViewModel::stepChanged);
    loadCatalog();
}

QString SignupViewModel::stepName() const
{
    switch (m_step) {
    case Step::form:
        return QStringLiteral("form");
    case Step::verify:
        return QStringLiteral("verify");
    case Step::done:
        return QStringLiteral("done");
    }
    return QStringLiteral("form");
}

// Signals only on a real change, which keeps a two-way QML binding from feeding back on itself.
// formChanged also refreshes the field messages derived from the inputs.
void SignupViewModel::setText(QString &field, const QString &value)
{
    if (field != value) {
        field = value;
        emit formChanged();
    }
}

void SignupViewModel::setFlag(bool &field, bool value)
{
    if (field != value) {
        field = value;
        emit formChanged();
    }
}

void SignupViewModel::setCode(const QString &value)
{
    // "12a34 5678" becomes "12345678" and is then cut to "123456". Cutting first would let
    // separators use up the six places.
    setText(m_code, digitsOf(value).left(kCodeLength));
}

void SignupViewModel::setCountry(std::optional<Country> country)
{
    m_country = std::move(country);
    emit formChanged();
}

void SignupViewModel::setStep(Step step)
{
    if (step != m_step) {
        m_step = step;
    }
    // Also when it stays: a new verification id or company code shows.
    emit stepChanged();
}

void SignupViewModel::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

// An empty function means no error, so setError({}) clears the line.
void SignupViewModel::setError(ErrorText error)
{
    m_error = std::move(error);
    emit errorChanged();
}

QString SignupViewModel::languageCode() const
{
    return m_container.read(effectiveLanguageProvider).code();
}

QString SignupViewModel::countryText() const
{
    return m_country ? m_country->name(languageCode()) : m_localizer.catalogue().signupChooseCountry();
}

// Stays empty until start() sets m_validated, as do the other field messages. Surrounding spaces
// do not count: " A " has one character and fails, "AB" passes.
QString SignupViewModel::companyNameError() const
{
    if (!m_validated || m_companyName.trimmed().size() >= 2) {
        return {};
    }
    return m_localizer.catalogue().signupErrorCompanyName();
}

QString SignupViewModel::vatNumberError() const
{
    if (!m_validated || m_vatNumber.trimmed().size() >= 4) {
        return {};
    }
    return m_localizer.catalogue().signupErrorVatFormat();
}

QString SignupViewModel::emailError() const
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    if (!m_validated || pattern.match(m_email.trimmed()).hasMatch()) {
        return {};
    }
    return m_localizer.catalogue().signupErrorEmail();
}

QString SignupViewModel::passwordError() const
{
    // Not trimmed, unlike the name, VAT number and e-mail: spaces count, and trialSignup() and
    // enter() pass the password on exactly as typed.
    if (!m_validated || m_password.size() >= kMinPasswordLength) {
        return {};
    }
    return m_localizer.catalogue().passwordMinLength(kMinPasswordLength);
}

QString SignupViewModel::passwordConfirmationError() const
{
    if (!m_validated || m_passwordConfirmation == m_password) {
        return {};
    }
    return m_localizer.catalogue().passwordMismatch();
}

// Valid means that no field has a message. Before m_validated is set the messages are all empty
// and this answers true, so start() has to set the flag first. The country and the acceptances are
// checked apart, in start().
bool SignupViewModel::formValid() const
{
    return companyNameError().isEmpty() && vatNumberError().isEmpty() && emailError().isEmpty() &&
           passwordError().isEmpty() && passwordConfirmationError().isEmpty();
}

QString SignupViewModel::errorText() const
{
    return m_error ? m_error(m_localizer.catalogue()) : QString();
}

QString SignupViewModel::verifyBody() const
{
    return m_localizer.catalogue().signupVerifyBody(m_email.trimmed());
}

QString SignupViewModel::doneBody() const
{
    return m_localizer.catalogue().signupDoneBody(companyCode());
}

void SignupViewModel::togglePasswordsHidden()
{
    m_passwordsHidden = !m_passwordsHidden;
    emit formChanged();
}

void SignupViewModel::chooseCountry(QQuickItem *context)
{
    if (m_busy) {
        return;
    }
    // A QCoro task starts when it is called, so the picker is already under way here; the detached
    // task only waits for the choice.
    QCoro::Task<std::optional<Country>> picking = m_actions->chooseCountry(context, languageCode());
    UncaughtErrors::runDetached(chooseCountryTask(QPointer<SignupViewModel>(this), std::move(picking)));
}

// Static, with a QPointer, because the page may be destroyed while the picker is open: the pointer
// is then null and the choice is dropped. The other tasks guard themselves the same way.
QCoro::Task<> SignupViewModel::chooseCountryTask(QPointer<SignupViewModel> screen,
                                                 QCoro::Task<std::optional<Country>> picking)
{
    std::optional<Country> chosen = co_await std::move(picking);
    // Closed without a choice: the country stays.
    if (screen && chosen) {
        screen->setCountry(std::move(chosen));
    }
}

// The first document with the code wins. The fallback serves while no catalogue is loaded and for
// a code it does not contain.
QUrl SignupViewModel::legalAddress(const QString &documentCode, const QString &language) const
{
    if (m_catalog) {
        for (const LegalDocument &document : m_catalog->legal) {
            if (document.code == documentCode) {
                return document.url(language);
            }
        }
    }
    return LegalDocument::fallbackUrl(documentCode, language);
}

void SignupViewModel::openLegal(const QString &documentCode)
{
    UncaughtErrors::runDetached(
        openLegalTask(QPointer<SignupViewModel>(this), legalAddress(documentCode, languageCode())));
}

QCoro::Task<> SignupViewModel::openLegalTask(QPointer<SignupViewModel> screen, QUrl address)
{
    const bool opened = co_await openLegalDocument(std::move(address));
    if (!opened && screen) {
        showAppSnackBar(screen->m_localizer.catalogue().legalOpenFailed());
    }
}

void SignupViewModel::loadCatalog()
{
    // The shared pointer is passed by value, which keeps the actions alive until the request ends
    // even if the page does not last that long.
    UncaughtErrors::runDetached(loadCatalogTask(QPointer<SignupViewModel>(this), m_actions));
}

QCoro::Task<> SignupViewModel::loadCatalogTask(QPointer<SignupViewModel> screen,
                                               std::shared_ptr<SignupActions> actions)
{
    try {
        PublicCatalog catalog = co_await actions->publicCatalog();
        if (screen) {
            screen->m_catalog = std::move(catalog);
        }
    } catch (...) {
        // Nothing visible changes: the links open the legal site and no
        // versions are sent.
    }
}

TrialSignup SignupViewModel::trialSignup() const
{
    TrialSignup signup;
    signup.companyName = m_companyName.trimmed();
    signup.vatNumber = m_vatNumber.trimmed();
    signup.country = countryCode();
    signup.email = m_email.trimmed();
    signup.password = m_password;
    signup.demoData = m_demoData;
    signup.language = languageCode();
    signup.legalAccepted = m_legalAccepted;
    signup.clausesApproved = m_clausesApproved;
    // Without a catalogue the map stays empty. insert() replaces, so a document code listed twice
    // sends the version of its last entry.
    if (m_catalog) {
        for (const LegalDocument &document : m_catalog->legal) {
            signup.legalVersions.insert(document.code, document.version);
        }
    }
    return signup;
}

void SignupViewModel::start()
{
    if (m_busy) {
        return;
    }
    // Must come before formValid(). The flag is not reset afterwards, so from here on the field
    // messages follow each edit.
    m_validated = true;
    emit formChanged();
    if (!formValid()) {
        return;
    }
    if (!m_country) {
        setError([](const AppLocalizations &l10n) { return l10n.signupErrorCountry(); });
        return;
    }
    if (!m_legalAccepted) {
        setError([](const AppLocalizations &l10n) { return l10n.signupErrorLegalRequired(); });
        return;
    }
    if (!m_clausesApproved) {
        setError([](const AppLocalizations &l10n) { return l10n.signupErrorClausesRequired(); });
        return;
    }
    // Busy and the cleared error come before the call, because the task runs at once up to its
    // first suspension. If it ended without suspending, setting them later would leave the page
    // busy and wipe out a refusal.
    setBusy(true);
    setError({});
    runRequest(m_actions->startTrial(trialSignup()));
}

void SignupViewModel::confirm()
{
    if (m_busy) {
        return;
    }
    const QString digits = digitsOf(m_code);
    // The same message covers a code that is too short and a verify answer that carried no
    // verification id.
    if (digits.size() != kCodeLength || !m_verificationId) {
        setError([](const AppLocalizations &l10n) { return l10n.signupErrorCode(); });
        return;
    }
    setBusy(true);
    setError({});
    runRequest(m_actions->confirmTrial(*m_verificationId, digits));
}

void SignupViewModel::runRequest(QCoro::Task<SignupResult> request)
{
    UncaughtErrors::runDetached(requestTask(QPointer<SignupViewModel>(this), std::move(request)));
}

// Carries either request to its end: an answer goes to apply(), a SubscriptionError to refused(),
// and busy is reset on each path while the page exists. The page is checked after the wait, since
// it may vanish during it.
QCoro::Task<> SignupViewModel::requestTask(QPointer<SignupViewModel> screen,
                                           QCoro::Task<SignupResult> request)
{
    try {
        SignupResult result = co_await std::move(request);
        if (screen) {
            screen->apply(result);
        }
    } catch (const SubscriptionError &error) {
        if (screen) {
            screen->refused(error.error());
        }
    } catch (...) {
        // Not a refusal of the backend: the page stops being busy and the
        // error goes on to the uncaught-error handling.
        if (screen) {
            screen->setBusy(false);
        }
        throw;
    }
    if (screen) {
        screen->setBusy(false);
    }
}

void SignupViewModel::apply(const SignupResult &result)
{
    switch (result.step) {
    case SignupStep::verify:
        m_verificationId = result.verificationId;
        setStep(Step::verify);
        break;
    case SignupStep::created:
        // Stored before setStep(), whose stepChanged makes the page read companyCode and doneBody
        // again.
        m_companyCode = result.companyCode;
        setStep(Step::done);
        break;
    }
}

void SignupViewModel::refused(const QString &code)
{
    // The code is captured by value and turned into text at each read, so the refusal follows a
    // change of language.
    setError([code](const AppLocalizations &l10n) { return subscriptionErrorText(l10n, code); });
    if (code == QLatin1String("code_expired")) {
        // setStep() leaves the error alone, so the form still shows why the user is back.
        setStep(Step::form);
    } else if (code == QLatin1String("legal_outdated")) {
        // start() refuses without both acceptances, so they have to be given again. The reload
        // fetches the versions that the next request sends.
        m_legalAccepted = false;
        m_clausesApproved = false;
        emit formChanged();
        loadCatalog();
    }
}

void SignupViewModel::enter()
{
    if (m_busy || !m_companyCode || m_companyCode->isEmpty()) {
        return;
    }
    setBusy(true);
    setError({});
    // The task gets its own copies, with the e-mail trimmed and the password untouched as in
    // trialSignup(), so the sign-in uses the same credentials as the sign-up.
    UncaughtErrors::runDetached(enterTask(QPointer<SignupViewModel>(this), m_container, m_actions,
                                          *m_companyCode, m_email.trimmed(), m_password));
}

QCoro::Task<> SignupViewModel::enterTask(QPointer<SignupViewModel> screen, ProviderContainer &container,
                                         std::shared_ptr<SignupActions> actions, QString companyCode,
                                         QString email, QString password)
{
    std::optional<AppSession> session;
    try {
        session = co_await actions->authenticate(companyCode, email, password);
    } catch (...) {
        session.reset();
    }
    // With the page gone the session is dropped and sessionProvider stays as it was.
    if (!screen) {
        co_return;
    }
    if (!session) {
        screen->setError(
            [companyCode](const AppLocalizations &l10n) { return l10n.signupEnterFailed(companyCode); });
        screen->setBusy(false);
        co_return;
    }
    // The new session takes the page away: nothing of it is read after this.
    screen->setBusy(false);
    // The sign-in takes effect here, before the synchronisation starts. From now on only the
    // task's own copies and the container are used, so the container has to outlive the task.
    container.notifier(sessionProvider).setState(*session);
    actions->startCloudSyncAfterSignIn(email, password, *session);
}

void SignupViewModel::copyCompanyCode()
{
    if (!m_companyCode || m_companyCode->isEmpty()) {
        return;
    }
    QGuiApplication::clipboard()->setText(*m_companyCode);
    showAppSnackBar(m_localizer.catalogue().signupCodeCopied());
}

void SignupViewModel::back()
{
    if (m_busy) {
        return;
    }
    if (m_step == Step::verify) {
        setError({});
        setStep(Step::form);
        return;
    }
    emit leave();
}

bool SignupViewModel::systemBack()
{
    if (m_step == Step::form) {
        return false;
    }
    // While busy, back() does nothing, yet the answer stays true, so the system back does not
    // leave the page in the middle of a request.
    back();
    return true;
}
