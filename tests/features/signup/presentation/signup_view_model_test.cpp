// The sign-up page's decisions: the country from the device's locale, the
// form's checks in their order, what start, confirm and enter send and how
// their answers and refusals move the page, the legal links with and
// without the catalogue, one request at a time, and both ways back.
#include "features/signup/presentation/screens/signup_view_model.h"

#include "fake_signup_actions.h"

#include "core/i18n/language_providers.h"
#include "core/i18n/localizer_binding.h"
#include "core/session/session_providers.h"
#include "l10n/generated/app_localizations.h"

#include "support/fake_preferences.h"
#include "support/fake_url_launcher.h"
#include "support/message_capture.h"
#include "support/snack_bar_recorder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a catalogue from pairs of code and version. Only %1 is replaced here, so "dpa" gives an
// address ending in dpa.html, while {lang} stays in it for the page to fill with its language.
PublicCatalog catalogOf(std::initializer_list<std::pair<QString, QString>> versions)
{
    PublicCatalog catalog;
    for (const auto &[code, version] : versions) {
        catalog.legal.append(
            {code, version, QStringLiteral("https://legal.example/{lang}/%1.html").arg(code)});
    }
    return catalog;
}

// Fixture for the page's logic with its surroundings faked. A test sets answers on the shared
// fake, drives the page through its setters and start, confirm and enter, then compares the page's
// state with the calls the fake recorded. The page and the test hold the same fake, so answers can
// be changed between steps. Container, localizer and fake belong to one test, but a test that
// opens several pages carries their state and records from one to the next.
class SignupViewModelTest : public ::testing::Test {
protected:
    // Runs before any page is opened, because a page takes its country and loads its catalogue on
    // opening. The defaults set here let the whole road succeed; single tests then take something
    // away.
    SignupViewModelTest()
    {
        container.notifier(devicePreferredLocalesProvider).setState({QStringLiteral("it-IT")});
        actions->catalog = catalogOf({{QStringLiteral("terms"), QStringLiteral("2026-01-10")},
                                      {QStringLiteral("dpa"), QStringLiteral("2025-11-02")},
                                      {QStringLiteral("privacy"), QStringLiteral("2026-02-01")}});
        AppSession session;
        session.role = AppRole::office;
        session.companyCode = QStringLiteral("ACME42");
        // Without a session the fake refuses the sign-in, so the default has to be set for the
        // tests that enter the office.
        actions->session = session;
    }

    // One pass of the event loop is enough for the catalogue to arrive, since the fake answers it
    // without waiting. Locales and catalogue must be set before this call to count for the new
    // page.
    std::unique_ptr<SignupViewModel> open()
    {
        auto viewModel = std::make_unique<SignupViewModel>(container, localizer, actions);
        QCoreApplication::processEvents();
        return viewModel;
    }

    // A form that passes every check, both boxes ticked.
    static void fillIn(SignupViewModel &viewModel)
    {
        // The blanks around the values are deliberate: name, VAT number and e-mail must be sent
        // trimmed, while the password must keep its own. The capitals in the e-mail show that its
        // letter case is left alone.
        viewModel.setCompanyName(QStringLiteral("  Disinfestazioni Rossi srl "));
        viewModel.setVatNumber(QStringLiteral(" IT01234567890 "));
        viewModel.setEmail(QStringLiteral(" Giulia.Rossi@Example.it "));
        viewModel.setPassword(QStringLiteral(" secret "));
        viewModel.setPasswordConfirmation(QStringLiteral(" secret "));
        viewModel.setLegalAccepted(true);
        viewModel.setClausesApproved(true);
    }

    // Runs the event loop until the page is no longer busy.
    static void settle(SignupViewModel &viewModel)
    {
        // Lets queued work run before the first look at busy(), because qWaitFor returns at once
        // when its condition already holds.
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !viewModel.busy(); }, 5000));
    }

    // Gives the texts of the localizer's current language, so the expected text changes with it
    // when a test picks another one.
    const AppLocalizations &texts() const { return localizer.catalogue(); }

    FakePreferences preferences;
    ProviderContainer container;
    Localizer localizer;
    // Declared after the container and the localizer it refers to. Members are built in this order
    // and destroyed in reverse, so both exist for as long as the binding does.
    LocalizerBinding binding{container, localizer};
    std::shared_ptr<FakeSignupActions> actions = std::make_shared<FakeSignupActions>();
};

// Covers both separators, "it_IT" and "de-DD", and a tag whose region comes third, after the
// script. Where two locales are given, the first one decides.
TEST_F(SignupViewModelTest, TheCountryIsTheDeviceLocalesRegionElseItaly)
{
    const struct {
        QStringList locales;
        QString country;
    } cases[] = {
        {{QStringLiteral("it_IT")}, QStringLiteral("IT")},
        {{QStringLiteral("de_DE"), QStringLiteral("it_IT")}, QStringLiteral("DE")},
        {{QStringLiteral("en")}, QStringLiteral("IT")},         // no region
        {{QStringLiteral("en_QQ")}, QStringLiteral("IT")},      // not a known country
        {{QStringLiteral("de-DD")}, QStringLiteral("DE")},      // withdrawn code, current form
        {{QStringLiteral("sr-Latn-RS")}, QStringLiteral("RS")}, // with a script
        {{}, QStringLiteral("IT")},                             // no preferred locale
    };
    for (const auto &c : cases) {
        // Set before open(), as the page works out its country when it is created; each case
        // therefore gets a new page.
        container.notifier(devicePreferredLocalesProvider).setState(c.locales);
        EXPECT_EQ(open()->countryCode(), c.country) << c.locales.join(',').toStdString();
    }
}

// Each case takes a valid form and spoils one field, so the message can only come from that
// field's check. The functions in the table say how to spoil it and where its message is read.
TEST_F(SignupViewModelTest, EachInvalidFieldShowsItsMessageAndNothingIsSent)
{
    const struct {
        const char *what;
        std::function<void(SignupViewModel &)> spoil;
        std::function<QString(SignupViewModel &)> message;
        QString expected;
    } cases[] = {
        {"name of one letter", [](SignupViewModel &m) { m.setCompanyName(QStringLiteral(" R ")); },
         [](SignupViewModel &m) { return m.companyNameError(); }, texts().signupErrorCompanyName()},
        {"VAT of three", [](SignupViewModel &m) { m.setVatNumber(QStringLiteral(" 123  ")); },
         [](SignupViewModel &m) { return m.vatNumberError(); }, texts().signupErrorVatFormat()},
        {"e-mail without dot", [](SignupViewModel &m) { m.setEmail(QStringLiteral("giulia@example")); },
         [](SignupViewModel &m) { return m.emailError(); }, texts().signupErrorEmail()},
        {"e-mail with a blank", [](SignupViewModel &m) { m.setEmail(QStringLiteral("giu lia@example.it")); },
         [](SignupViewModel &m) { return m.emailError(); }, texts().signupErrorEmail()},
        // Counted untrimmed: five letters and a blank pass, five letters fail.
        {"password of five",
         [](SignupViewModel &m) {
             // Both fields get the same short value. Changing only the password would also make
             // the confirmation differ, and the case would no longer test the length alone.
             m.setPassword(QStringLiteral("abcde"));
             m.setPasswordConfirmation(QStringLiteral("abcde"));
         },
         [](SignupViewModel &m) { return m.passwordError(); }, texts().passwordMinLength(6)},
        {"confirmation differs",
         [](SignupViewModel &m) { m.setPasswordConfirmation(QStringLiteral("secret")); },
         [](SignupViewModel &m) { return m.passwordConfirmationError(); }, texts().passwordMismatch()},
    };
    for (const auto &c : cases) {
        auto viewModel = open();
        fillIn(*viewModel);
        c.spoil(*viewModel);
        // A wrong value alone shows nothing: field messages appear only after a start has been
        // tried.
        EXPECT_EQ(c.message(*viewModel), QString()) << c.what << ": shown before the start";
        viewModel->start();
        EXPECT_EQ(c.message(*viewModel), c.expected) << c.what;
        // Field mistakes are reported at the field, so the page's general error stays empty.
        EXPECT_EQ(viewModel->errorText(), QString()) << c.what;
        // The record is shared by all cases, so one wrongly sent form would also fail every case
        // after it.
        EXPECT_TRUE(actions->starts.isEmpty()) << c.what;
        // Mended, the message goes as the field changes.
        fillIn(*viewModel);
        EXPECT_EQ(c.message(*viewModel), QString()) << c.what;
    }
}

// All three are missing at once, and each start names only the first one still missing. Mending
// them one by one therefore shows the order of the checks: country, terms, clauses.
TEST_F(SignupViewModelTest, CountryThenTermsThenClausesAreAskedForInThatOrder)
{
    auto viewModel = open();
    fillIn(*viewModel);
    // Removes the country that the device's locale had filled in; otherwise its check could not
    // fail here.
    viewModel->setCountry(std::nullopt);
    viewModel->setLegalAccepted(false);
    viewModel->setClausesApproved(false);
    EXPECT_EQ(viewModel->countryText(), texts().signupChooseCountry());
    viewModel->start();
    EXPECT_EQ(viewModel->errorText(), texts().signupErrorCountry());
    viewModel->setCountry(Countries::byCode(QStringLiteral("AT")));
    viewModel->start();
    EXPECT_EQ(viewModel->errorText(), texts().signupErrorLegalRequired());
    viewModel->setLegalAccepted(true);
    viewModel->start();
    EXPECT_EQ(viewModel->errorText(), texts().signupErrorClausesRequired());
    // Three refused starts have sent nothing, so the record below counts only the complete form.
    EXPECT_TRUE(actions->starts.isEmpty());
    viewModel->setClausesApproved(true);
    viewModel->start();
    settle(*viewModel);
    ASSERT_EQ(actions->starts.size(), 1);
    EXPECT_EQ(actions->starts[0].country, QStringLiteral("AT"));
    // The clauses message from the last refused start is gone once a start goes through.
    EXPECT_EQ(viewModel->errorText(), QString());
}

TEST_F(SignupViewModelTest, TheRoadFromTheFormToTheOffice)
{
    auto viewModel = open();
    fillIn(*viewModel);
    viewModel->setDemoData(false);
    viewModel->start();
    settle(*viewModel);
    ASSERT_EQ(actions->starts.size(), 1);
    const TrialSignup &sent = actions->starts[0];
    // The blanks typed around the name, the VAT number and the e-mail are gone, and the "IT"
    // prefix of the VAT number is kept.
    EXPECT_EQ(sent.companyName, QStringLiteral("Disinfestazioni Rossi srl"));
    EXPECT_EQ(sent.vatNumber, QStringLiteral("IT01234567890"));
    EXPECT_EQ(sent.country, QStringLiteral("IT"));
    EXPECT_EQ(sent.email, QStringLiteral("Giulia.Rossi@Example.it")); // letter case kept
    EXPECT_EQ(sent.password, QStringLiteral(" secret "));             // as typed
    EXPECT_FALSE(sent.demoData);
    EXPECT_EQ(sent.language, QStringLiteral("it"));
    EXPECT_TRUE(sent.legalAccepted);
    EXPECT_TRUE(sent.clausesApproved);
    // One entry for each document of the catalogue, keyed by its code. These are the versions the
    // page had loaded when the boxes were ticked.
    EXPECT_EQ(sent.legalVersions,
              (QMap<QString, QString>{{QStringLiteral("terms"), QStringLiteral("2026-01-10")},
                                      {QStringLiteral("dpa"), QStringLiteral("2025-11-02")},
                                      {QStringLiteral("privacy"), QStringLiteral("2026-02-01")}}));

    EXPECT_EQ(viewModel->step(), SignupViewModel::Step::verify);
    EXPECT_EQ(viewModel->verifyBody(), texts().signupVerifyBody(QStringLiteral("Giulia.Rossi@Example.it")));
    // Five digits are no code; the blank between the groups is dropped.
    viewModel->setCode(QStringLiteral("12345"));
    viewModel->confirm();
    // Stopped by the page itself: the code has five digits, and the fake records no confirm.
    EXPECT_EQ(viewModel->errorText(), texts().signupErrorCode());
    EXPECT_TRUE(actions->confirms.isEmpty());
    viewModel->setCode(QStringLiteral("123 456"));
    // The blank is already dropped when the code is set, before any confirm.
    EXPECT_EQ(viewModel->code(), QStringLiteral("123456"));
    viewModel->confirm();
    settle(*viewModel);
    ASSERT_EQ(actions->confirms.size(), 1);
    // "ver-1" came with the start's answer; the page has to carry it over to the confirm.
    EXPECT_EQ(actions->confirms[0], (QStringList{QStringLiteral("ver-1"), QStringLiteral("123456")}));

    EXPECT_EQ(viewModel->step(), SignupViewModel::Step::done);
    EXPECT_EQ(viewModel->companyCode(), QStringLiteral("ACME42"));
    EXPECT_EQ(viewModel->doneBody(), texts().signupDoneBody(QStringLiteral("ACME42")));
    {
        // Lives only in this block and is created before the copy, so it holds just the message
        // that copying shows.
        SnackBarRecorder snackBars;
        viewModel->copyCompanyCode();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ACME42"));
        EXPECT_EQ(snackBars.texts, QStringList{texts().signupCodeCopied()});
    }

    viewModel->enter();
    settle(*viewModel);
    ASSERT_EQ(actions->signIns.size(), 1);
    // The sign-in uses the e-mail and password exactly as the start sent them. If the page trimmed
    // the password in only one of the two places, the new account could not be entered.
    EXPECT_EQ(actions->signIns[0],
              (QStringList{QStringLiteral("ACME42"), QStringLiteral("Giulia.Rossi@Example.it"),
                           QStringLiteral(" secret ")}));
    // Entering stores the session in the provider and starts the cloud sync with that same
    // session.
    EXPECT_EQ(container.read(sessionProvider), actions->session);
    EXPECT_EQ(actions->syncsStarted, QList<AppSession>{*actions->session});
}

// The blocks share one fake, so each sets the answers it depends on before it starts. An answer
// lists the step, then the verification id, then the company code.
TEST_F(SignupViewModelTest, AnswersThatSkipOrRepeatASteps)
{
    // A start answered "created" goes straight to the done step.
    {
        actions->startAnswer = {SignupStep::created, std::nullopt, QStringLiteral("FAST01")};
        auto viewModel = open();
        fillIn(*viewModel);
        viewModel->start();
        settle(*viewModel);
        EXPECT_EQ(viewModel->step(), SignupViewModel::Step::done);
        EXPECT_EQ(viewModel->companyCode(), QStringLiteral("FAST01"));
    }
    // "created" without a code: an empty code, and enter does nothing.
    {
        actions->startAnswer = {SignupStep::created, std::nullopt, std::nullopt};
        auto viewModel = open();
        fillIn(*viewModel);
        viewModel->start();
        settle(*viewModel);
        EXPECT_EQ(viewModel->step(), SignupViewModel::Step::done);
        EXPECT_EQ(viewModel->companyCode(), QString());
        viewModel->enter();
        // With an empty company code, enter returns before it marks the page busy, so there is
        // nothing to settle.
        EXPECT_FALSE(viewModel->busy());
        EXPECT_TRUE(actions->signIns.isEmpty());
    }
    // A confirm answered "verify" stays, with the new id for the next confirm.
    {
        // The block before left a "created" answer behind, which would skip the verify step needed
        // here.
        actions->startAnswer = {SignupStep::verify, QStringLiteral("ver-1"), std::nullopt};
        actions->confirmAnswer = {SignupStep::verify, QStringLiteral("ver-2"), std::nullopt};
        auto viewModel = open();
        fillIn(*viewModel);
        viewModel->start();
        settle(*viewModel);
        viewModel->setCode(QStringLiteral("111111"));
        viewModel->confirm();
        settle(*viewModel);
        EXPECT_EQ(viewModel->step(), SignupViewModel::Step::verify);
        EXPECT_EQ(viewModel->verificationId(), QStringLiteral("ver-2"));
        // Confirms again without typing: the code from the first try is still there, and only the
        // id has changed.
        viewModel->confirm();
        settle(*viewModel);
        ASSERT_EQ(actions->confirms.size(), 2);
        EXPECT_EQ(actions->confirms[1][0], QStringLiteral("ver-2"));
    }
}

// Each code the backend may refuse with has its own text, and an unknown one such as
// "something_new" falls back to the general server text. The table holds functions instead of
// strings because each text is looked up in two languages.
TEST_F(SignupViewModelTest, EachRefusalShowsItsTextAndFollowsTheLanguage)
{
    const struct {
        QString code;
        std::function<QString(const AppLocalizations &)> text;
    } cases[] = {
        {QStringLiteral("offline"), [](const AppLocalizations &l) { return l.signupErrorOffline(); }},
        {QStringLiteral("rate_limited"),
         [](const AppLocalizations &l) { return l.signupErrorRateLimited(); }},
        {QStringLiteral("vat_already_used"),
         [](const AppLocalizations &l) { return l.signupErrorVatUsed(); }},
        {QStringLiteral("email_taken"), [](const AppLocalizations &l) { return l.signupErrorEmailTaken(); }},
        {QStringLiteral("vat_not_found"),
         [](const AppLocalizations &l) { return l.signupErrorVatNotFound(); }},
        {QStringLiteral("vat_format"), [](const AppLocalizations &l) { return l.signupErrorVatFormat(); }},
        {QStringLiteral("email"), [](const AppLocalizations &l) { return l.signupErrorEmail(); }},
        {QStringLiteral("company_name"),
         [](const AppLocalizations &l) { return l.signupErrorCompanyName(); }},
        {QStringLiteral("country"), [](const AppLocalizations &l) { return l.signupErrorCountry(); }},
        {QStringLiteral("password"), [](const AppLocalizations &l) { return l.passwordMinLength(6); }},
        {QStringLiteral("email_not_sent"),
         [](const AppLocalizations &l) { return l.signupErrorEmailNotSent(); }},
        {QStringLiteral("legal_required"),
         [](const AppLocalizations &l) { return l.signupErrorLegalRequired(); }},
        {QStringLiteral("clauses_required"),
         [](const AppLocalizations &l) { return l.signupErrorClausesRequired(); }},
        {QStringLiteral("something_new"), [](const AppLocalizations &l) { return l.signupErrorServer(); }},
    };
    for (const auto &c : cases) {
        auto viewModel = open();
        // The case before ended in German and the language outlives its page, so every case starts
        // again from Italian.
        viewModel->languageMenu()->choose(QStringLiteral("it"));
        fillIn(*viewModel);
        // The fake drops a refusal once it has thrown it, so it is set anew for each case.
        actions->refusal = c.code;
        viewModel->start();
        settle(*viewModel);
        EXPECT_EQ(viewModel->step(), SignupViewModel::Step::form) << c.code.toStdString();
        EXPECT_EQ(viewModel->errorText(), c.text(localizer.catalogue())) << c.code.toStdString();
        // Created after the refusal has been shown, so the signal it catches comes from the change
        // of language.
        QSignalSpy changed(viewModel.get(), &SignupViewModel::errorChanged);
        viewModel->languageMenu()->choose(QStringLiteral("de"));
        EXPECT_FALSE(changed.isEmpty());
        // The German texts are fetched directly, not through the localizer. A page that had stored
        // the finished Italian sentence instead of the reason would fail here.
        EXPECT_EQ(viewModel->errorText(),
                  c.text(*localizationsFor(*AppLanguage::byCode(QStringLiteral("de")))))
            << c.code.toStdString();
    }
}

TEST_F(SignupViewModelTest, AnExpiredCodeReturnsToTheFormWithItsValues)
{
    auto viewModel = open();
    fillIn(*viewModel);
    viewModel->start();
    settle(*viewModel);
    viewModel->setCode(QStringLiteral("654321"));
    // Set only after the start has passed. Start and confirm draw on the same one-time refusal, so
    // set earlier it would have hit the start.
    actions->refusal = QStringLiteral("code_expired");
    viewModel->confirm();
    settle(*viewModel);
    EXPECT_EQ(viewModel->step(), SignupViewModel::Step::form);
    EXPECT_EQ(viewModel->errorText(), texts().signupErrorCodeExpired());
    // Still with its outer blanks: trimming applies to what is sent, not to what the form holds.
    EXPECT_EQ(viewModel->companyName(), QStringLiteral("  Disinfestazioni Rossi srl "));
    EXPECT_TRUE(viewModel->legalAccepted());
    // A new start sends a new code.
    viewModel->start();
    settle(*viewModel);
    // Two starts in all: the return to the form sent nothing by itself.
    EXPECT_EQ(actions->starts.size(), 2);
    EXPECT_EQ(viewModel->step(), SignupViewModel::Step::verify);
}

TEST_F(SignupViewModelTest, OutdatedDocumentsClearBothBoxesAndReloadTheCatalogue)
{
    auto viewModel = open();
    EXPECT_EQ(actions->catalogLoads, 1);
    fillIn(*viewModel);
    // Replaced before the start, so that the reload the refusal triggers already finds the new
    // versions. The page still starts with the versions from its opening.
    actions->catalog = catalogOf({{QStringLiteral("terms"), QStringLiteral("2026-03-01")}});
    actions->refusal = QStringLiteral("legal_outdated");
    viewModel->start();
    settle(*viewModel);
    EXPECT_EQ(viewModel->errorText(), texts().signupErrorLegalOutdated());
    EXPECT_FALSE(viewModel->legalAccepted());
    EXPECT_FALSE(viewModel->clausesApproved());
    // One load on opening and one after the refusal.
    EXPECT_EQ(actions->catalogLoads, 2);
    viewModel->setLegalAccepted(true);
    viewModel->setClausesApproved(true);
    viewModel->start();
    settle(*viewModel);
    ASSERT_EQ(actions->starts.size(), 2);
    // Only the terms are left, so the reloaded catalogue replaces the old one; merging would have
    // kept the dpa and privacy versions.
    EXPECT_EQ(actions->starts[1].legalVersions,
              (QMap<QString, QString>{{QStringLiteral("terms"), QStringLiteral("2026-03-01")}}));
}

TEST_F(SignupViewModelTest, WithoutTheCatalogueTheLinksOpenTheLegalSiteAndNoVersionsAreSent)
{
    FakeUrlLauncher launcher;
    // With the catalogue: its address in the page's language.
    {
        auto viewModel = open();
        viewModel->openLegal(QStringLiteral("dpa"));
        QCoreApplication::processEvents();
        ASSERT_EQ(launcher.opened.size(), 1);
        // The {lang} in the catalogue's address has become "it", the page's language.
        EXPECT_EQ(launcher.opened[0], QUrl(QStringLiteral("https://legal.example/it/dpa.html")));
    }
    // From here on the catalogue call throws. The page above has already gone with its block, so
    // only the page opened next is affected.
    actions->catalog.reset();
    auto viewModel = open();
    for (const QString &code : {QStringLiteral("terms"), QStringLiteral("dpa"), QStringLiteral("privacy")}) {
        // Without a catalogue each address comes from the fallback, in the language asked for and
        // not in the page's own.
        EXPECT_EQ(viewModel->legalAddress(code, QStringLiteral("de")),
                  LegalDocument::fallbackUrl(code, QStringLiteral("de")));
    }
    fillIn(*viewModel);
    viewModel->start();
    settle(*viewModel);
    ASSERT_EQ(actions->starts.size(), 1);
    // A failed catalogue does not stop the sign-up: the form is sent, with an empty map of
    // versions.
    EXPECT_TRUE(actions->starts[0].legalVersions.isEmpty());

    // A link the browser refuses says so.
    SnackBarRecorder snackBars;
    launcher.answer = false;
    viewModel->openLegal(QStringLiteral("privacy"));
    // The failure message arrives only after the launcher has answered, so wait for it instead of
    // reading it at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !snackBars.texts.isEmpty(); }, 2000));
    EXPECT_EQ(snackBars.texts, QStringList{texts().legalOpenFailed()});
}

TEST_F(SignupViewModelTest, OneRequestAtATime)
{
    auto viewModel = open();
    fillIn(*viewModel);
    // Stays on for the whole test, so start, confirm and enter each need a release of their own.
    actions->holdRequests = true;
    viewModel->start();
    // Comes while the first start is still held. The fake records a call before it waits, so the
    // size can be checked without running the event loop.
    viewModel->start();
    EXPECT_EQ(actions->starts.size(), 1);
    viewModel->back(); // the back arrow waits too
    // Only now does the held start get its answer. The verify step reached below shows that the
    // back arrow pressed meanwhile did not stop it.
    actions->release();
    settle(*viewModel);
    EXPECT_EQ(viewModel->step(), SignupViewModel::Step::verify);

    // A doubled confirm (button and enter key) sends one code.
    viewModel->setCode(QStringLiteral("123456"));
    viewModel->confirm();
    viewModel->confirm();
    EXPECT_EQ(actions->confirms.size(), 1);
    actions->release();
    settle(*viewModel);
    EXPECT_EQ(viewModel->step(), SignupViewModel::Step::done);

    viewModel->enter();
    viewModel->enter();
    // The second enter was dropped as well; a second record would mean two sign-ins for one press.
    EXPECT_EQ(actions->signIns.size(), 1);
    actions->release();
    settle(*viewModel);
}

TEST_F(SignupViewModelTest, AFailedSignInAfterTheCreationStaysOnTheCode)
{
    // Makes the fake's sign-in throw. The start is answered "created", so the done step is reached
    // without a confirm.
    actions->session.reset();
    actions->startAnswer = {SignupStep::created, std::nullopt, QStringLiteral("ACME42")};
    auto viewModel = open();
    fillIn(*viewModel);
    viewModel->start();
    settle(*viewModel);
    viewModel->enter();
    settle(*viewModel);
    EXPECT_EQ(viewModel->step(), SignupViewModel::Step::done);
    // The message names the company code, and the page stays on the step that shows it.
    EXPECT_EQ(viewModel->errorText(), texts().signupEnterFailed(QStringLiteral("ACME42")));
    // The failure comes before anything is stored: no session is set and no sync is started.
    EXPECT_FALSE(container.read(sessionProvider).has_value());
    EXPECT_TRUE(actions->syncsStarted.isEmpty());
}

TEST_F(SignupViewModelTest, TheWaysBack)
{
    auto viewModel = open();
    QSignalSpy left(viewModel.get(), &SignupViewModel::leave);
    // The form: the arrow leaves; the system back is the router's.
    EXPECT_FALSE(viewModel->systemBack());
    EXPECT_TRUE(left.isEmpty());
    viewModel->back();
    EXPECT_EQ(left.size(), 1);

    // The verify step: both return to the form, without the error.
    fillIn(*viewModel);
    viewModel->start();
    settle(*viewModel);
    // No code has been typed, so this sends nothing and only raises an error, which the way back
    // then has to clear.
    viewModel->confirm();
    EXPECT_FALSE(viewModel->errorText().isEmpty());
    EXPECT_TRUE(viewModel->systemBack());
    EXPECT_EQ(viewModel->step(), SignupViewModel::Step::form);
    EXPECT_EQ(viewModel->errorText(), QString());
    // The form kept its values, so it can be started again as it is.
    viewModel->start();
    settle(*viewModel);
    viewModel->back();
    EXPECT_EQ(viewModel->step(), SignupViewModel::Step::form);
    // Still the one signal from the form's arrow: going back from the verify step does not leave
    // the page.
    EXPECT_EQ(left.size(), 1);

    // The done step: both leave the page.
    viewModel->start();
    settle(*viewModel);
    viewModel->setCode(QStringLiteral("123456"));
    viewModel->confirm();
    settle(*viewModel);
    ASSERT_EQ(viewModel->step(), SignupViewModel::Step::done);
    // True here because the page handles it by itself, and the count of leave signals goes from 1
    // to 2.
    EXPECT_TRUE(viewModel->systemBack());
    EXPECT_EQ(left.size(), 2);
}

TEST_F(SignupViewModelTest, TheCountryPickerChoiceReplacesTheCountryAndNoChoiceKeepsIt)
{
    auto viewModel = open();
    viewModel->languageMenu()->choose(QStringLiteral("de"));
    // The expected name is the English one although the page is in German; in Italian, at the end
    // of the test, it is the Italian name.
    EXPECT_EQ(viewModel->countryText(), QStringLiteral("Italy"));
    viewModel->chooseCountry(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(actions->countryPickerLanguages, QStringList{QStringLiteral("de")});
    // The fake's chosenCountry is empty by default, which stands for a picker closed without a
    // choice.
    EXPECT_EQ(viewModel->countryCode(), QStringLiteral("IT"));
    actions->chosenCountry = Countries::byCode(QStringLiteral("FR"));
    viewModel->chooseCountry(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewModel->countryCode(), QStringLiteral("FR"));
    viewModel->languageMenu()->choose(QStringLiteral("it"));
    // The choice FR is kept and only its name is looked up again when the language changes.
    EXPECT_EQ(viewModel->countryText(), QStringLiteral("Francia"));
}

} // namespace
