// The sign-up page in a real window under a virtual X server with the
// Material style: typed, ticked and clicked through its QML (field messages,
// the boxes, the enter key of the code field, the back arrow and the system
// back on each step), and rendered at a desktop (1280×800) and a phone
// (390×844) size in Italian and German, each step with its error line, to
// <build>/renders/. No text of the page may be cut off or overlap another.
#include "features/signup/presentation/screens/signup_view_model.h"

#include "fake_signup_actions.h"

#include "core/i18n/language_providers.h"
#include "core/i18n/localizer_binding.h"
#include "l10n/generated/app_localizations.h"

#include "support/fake_preferences.h"
#include "support/render_support.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_SignupPlugin)

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

// Stands in for the window's router: which keys go back, and where the page
// asked to go.
class FakeRouter : public QObject {
    Q_OBJECT
public:
    QStringList locations;
    Q_INVOKABLE bool isBackKey(int key, int) const { return key == Qt::Key_Escape || key == Qt::Key_Back; }
    Q_INVOKABLE void go(const QString &location) { locations.append(location); }
};

class SignupWindowTest : public ::testing::Test {
protected:
    SignupWindowTest()
    {
        container.notifier(devicePreferredLocalesProvider).setState({QStringLiteral("it-IT")});
        actions->startAnswer = {SignupStep::verify, QStringLiteral("ver-1"), std::nullopt};
    }

    QQuickWindow *show(QSize size)
    {
        engine.reset(); // the old page goes before its view model
        viewModel = std::make_unique<SignupViewModel>(container, localizer, actions);
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get())},
                                      {QStringLiteral("router"), QVariant::fromValue(&router)},
                                      {QStringLiteral("width"), size.width()},
                                      {QStringLiteral("height"), size.height()}});
        engine->loadData(R"(
            import QtQuick
            import QtQuick.Controls
            import Vantoro.Signup
            ApplicationWindow {
                id: window
                required property SignupViewModel viewModel
                required property var router
                visible: true
                SignupScreen {
                    objectName: "signupScreen"
                    anchors.fill: parent
                    viewModel: window.viewModel
                    controller: window.router
                }
            }
        )");
        EXPECT_EQ(engine->rootObjects().size(), 1);
        if (engine->rootObjects().isEmpty()) {
            return nullptr;
        }
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }

    // Scrolls the page so that the item shows, then clicks it.
    void clickScrolled(QQuickWindow *window, const QString &name)
    {
        QQuickItem *target = item(window, name);
        ASSERT_TRUE(target);
        scrollTo(window, target);
        click(window, target);
    }

    void scrollTo(QQuickWindow *window, QQuickItem *target)
    {
        QQuickItem *scroller = item(window, QStringLiteral("scroller"));
        QQuickItem *content = scroller->property("contentItem").value<QQuickItem *>();
        const qreal y = target->mapToItem(content, QPointF(0, 0)).y();
        const qreal maxY =
            std::max<qreal>(0, scroller->property("contentHeight").toReal() - scroller->height());
        scroller->setProperty("contentY", std::clamp<qreal>(y - scroller->height() / 3, 0, maxY));
        EXPECT_TRUE(waitUntilSettled(window));
    }

    void typeInto(QQuickWindow *window, const QString &field, const QString &text)
    {
        clickScrolled(window, field);
        for (const QChar c : text) {
            QTest::keyClick(window, c.toLatin1());
        }
    }

    // The whole page, or only its card once it is scrolled (the check does
    // not tell a text scrolled away under the top row from one drawn there).
    void expectWellLaidOut(QQuickWindow *window, const QString &where, bool cardOnly = false)
    {
        EXPECT_TRUE(waitUntilSettled(window)) << where.toStdString() << ": the page kept moving";
        const QStringList problems =
            textLayoutProblems(cardOnly ? item(window, QStringLiteral("signupCard")) : window->contentItem());
        EXPECT_TRUE(problems.isEmpty()) << where.toStdString() << ":\n" << problems.join('\n').toStdString();
    }

    static void fillIn(SignupViewModel &model)
    {
        model.setCompanyName(QStringLiteral("Disinfestazioni Rossi e Figli srl"));
        model.setVatNumber(QStringLiteral("IT01234567890"));
        model.setEmail(QStringLiteral("giulia.rossi@disinfestazioni-esempio.it"));
        model.setPassword(QStringLiteral("correct horse"));
        model.setPasswordConfirmation(QStringLiteral("correct horse"));
        model.setLegalAccepted(true);
        model.setClausesApproved(true);
    }

    void settle()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !viewModel->busy(); }, 5000));
    }

    FakePreferences preferences;
    ProviderContainer container;
    Localizer localizer;
    LocalizerBinding binding{container, localizer};
    std::shared_ptr<FakeSignupActions> actions = std::make_shared<FakeSignupActions>();
    FakeRouter router;
    std::unique_ptr<SignupViewModel> viewModel;
    std::unique_ptr<QQmlApplicationEngine> engine;
};

TEST_F(SignupWindowTest, TheFormTypedAndTickedThroughItsFields)
{
    QQuickWindow *window = show(QSize(700, 1100));
    ASSERT_TRUE(window);
    const AppLocalizations &texts = localizer.catalogue();
    // Each field typed wrong: its message shows under it once the start
    // validates, and nothing is sent.
    typeInto(window, QStringLiteral("companyNameField"), QStringLiteral("R"));
    typeInto(window, QStringLiteral("vatField"), QStringLiteral("it1"));
    typeInto(window, QStringLiteral("emailField"), QStringLiteral("giulia@esempio"));
    typeInto(window, QStringLiteral("passwordField"), QStringLiteral("abc"));
    typeInto(window, QStringLiteral("confirmationField"), QStringLiteral("abd"));
    EXPECT_FALSE(shows(window, QStringLiteral("companyNameError")));
    clickScrolled(window, QStringLiteral("createButton"));
    EXPECT_EQ(textOf(window, QStringLiteral("companyNameError")), texts.signupErrorCompanyName());
    EXPECT_EQ(textOf(window, QStringLiteral("vatError")), texts.signupErrorVatFormat());
    EXPECT_EQ(textOf(window, QStringLiteral("emailError")), texts.signupErrorEmail());
    EXPECT_EQ(textOf(window, QStringLiteral("passwordError")), texts.passwordMinLength(6));
    EXPECT_EQ(textOf(window, QStringLiteral("confirmationError")), texts.passwordMismatch());
    EXPECT_TRUE(shows(window, QStringLiteral("emailError")));
    EXPECT_TRUE(actions->starts.isEmpty());
    EXPECT_EQ(viewModel->vatNumber(), QStringLiteral("it1"));

    // Mended through the same fields.
    typeInto(window, QStringLiteral("companyNameField"), QStringLiteral("ossi srl"));
    typeInto(window, QStringLiteral("vatField"), QStringLiteral("2345"));
    typeInto(window, QStringLiteral("emailField"), QStringLiteral(".it"));
    typeInto(window, QStringLiteral("passwordField"), QStringLiteral("def"));
    QQuickItem *confirmation = item(window, QStringLiteral("confirmationField"));
    confirmation->setProperty("text", QString());
    typeInto(window, QStringLiteral("confirmationField"), QStringLiteral("abcdef"));
    EXPECT_FALSE(shows(window, QStringLiteral("companyNameError")));
    EXPECT_FALSE(shows(window, QStringLiteral("confirmationError")));
    // The eye shows both passwords.
    QQuickItem *password = item(window, QStringLiteral("passwordField"));
    EXPECT_EQ(password->property("echoMode").toInt(), 2); // TextInput.Password
    click(window, password->property("trailingButton").value<QQuickItem *>());
    EXPECT_EQ(password->property("echoMode").toInt(), 0);
    EXPECT_EQ(confirmation->property("echoMode").toInt(), 0);

    // Without the boxes the line asks for them; the text of a box ticks it.
    clickScrolled(window, QStringLiteral("createButton"));
    EXPECT_EQ(textOf(window, QStringLiteral("formError")), texts.signupErrorLegalRequired());
    clickScrolled(window, QStringLiteral("legalAccept"));
    clickScrolled(window, QStringLiteral("clausesApprovalBox"));
    EXPECT_TRUE(viewModel->legalAccepted());
    EXPECT_TRUE(viewModel->clausesApproved());
    clickScrolled(window, QStringLiteral("demoSwitch"));
    EXPECT_FALSE(viewModel->demoData());
    clickScrolled(window, QStringLiteral("createButton"));
    settle();
    ASSERT_EQ(actions->starts.size(), 1);
    EXPECT_EQ(actions->starts[0].companyName, QStringLiteral("Rossi srl"));
    EXPECT_EQ(actions->starts[0].vatNumber, QStringLiteral("it12345"));
    EXPECT_EQ(actions->starts[0].email, QStringLiteral("giulia@esempio.it"));
    EXPECT_EQ(actions->starts[0].password, QStringLiteral("abcdef"));
    EXPECT_FALSE(actions->starts[0].demoData);
    EXPECT_TRUE(waitUntilShown(window, QStringLiteral("codeField")));
}

TEST_F(SignupWindowTest, TheCodeFieldsEnterKeyConfirmsAndTheWaysBack)
{
    QQuickWindow *window = show(QSize(700, 1100));
    ASSERT_TRUE(window);
    fillIn(*viewModel);
    // The form: Escape is the router's way back (not taken by the page),
    // the arrow leaves for "/".
    clickScrolled(window, QStringLiteral("companyNameField"));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(router.locations.isEmpty());
    clickScrolled(window, QStringLiteral("backButton"));
    EXPECT_EQ(router.locations, QStringList{QStringLiteral("/")});

    clickScrolled(window, QStringLiteral("createButton"));
    settle();
    ASSERT_TRUE(waitUntilShown(window, QStringLiteral("codeField")));
    // The verify step: the arrow and Escape both return to the form.
    clickScrolled(window, QStringLiteral("backButton"));
    EXPECT_EQ(viewModel->step(), SignupViewModel::Step::form);
    clickScrolled(window, QStringLiteral("createButton"));
    settle();
    ASSERT_TRUE(waitUntilShown(window, QStringLiteral("codeField")));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(viewModel->step(), SignupViewModel::Step::form);
    EXPECT_EQ(router.locations.size(), 1);

    clickScrolled(window, QStringLiteral("createButton"));
    settle();
    ASSERT_TRUE(waitUntilShown(window, QStringLiteral("codeField")));
    // Letters are not let in; the groups' blank is dropped; Enter confirms.
    typeInto(window, QStringLiteral("codeField"), QStringLiteral("12ab3 456"));
    EXPECT_EQ(viewModel->code(), QStringLiteral("123456"));
    QTest::keyClick(window, Qt::Key_Return);
    settle();
    ASSERT_EQ(actions->confirms.size(), 1);
    EXPECT_EQ(actions->confirms[0][1], QStringLiteral("123456"));
    ASSERT_TRUE(waitUntilShown(window, QStringLiteral("companyCodeBox")));
    EXPECT_EQ(textOf(window, QStringLiteral("companyCodeText")), QStringLiteral("ACME42"));

    // The done step: the Back key leaves the page, taken by the page itself.
    QTest::keyClick(window, Qt::Key_Back);
    EXPECT_EQ(router.locations.size(), 2);
}

TEST_F(SignupWindowTest, TheThreeStepsInItalianAndGermanAtTwoSizes)
{
    for (const QString &language : {QStringLiteral("it"), QStringLiteral("de")}) {
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            QQuickWindow *window = show(size);
            ASSERT_TRUE(window);
            viewModel->languageMenu()->choose(language);
            const QString name =
                QStringLiteral("signup_%1_%2x%3").arg(language).arg(size.width()).arg(size.height());
            QQuickItem *card = item(window, QStringLiteral("signupCard"));
            EXPECT_LE(card->width(), 480);

            // The form, typed in, with the longest error line.
            fillIn(*viewModel);
            actions->refusal = QStringLiteral("clauses_required");
            viewModel->start();
            settle();
            EXPECT_TRUE(waitUntilSettled(window));
            saveRender(window, name + QStringLiteral("_form"));
            expectWellLaidOut(window, name + QStringLiteral(" form"));
            scrollTo(window, item(window, QStringLiteral("createButton")));
            saveRender(window, name + QStringLiteral("_form_end"));
            expectWellLaidOut(window, name + QStringLiteral(" form end"), true);

            // Every field message at once.
            viewModel->setCompanyName(QStringLiteral("R"));
            viewModel->setVatNumber(QStringLiteral("1"));
            viewModel->setEmail(QStringLiteral("x"));
            viewModel->setPassword(QStringLiteral("a"));
            viewModel->start();
            expectWellLaidOut(window, name + QStringLiteral(" field messages"), true);
            saveRender(window, name + QStringLiteral("_form_messages"));
            fillIn(*viewModel);

            viewModel->start();
            settle();
            viewModel->setCode(QStringLiteral("12345"));
            viewModel->confirm();
            saveRender(window, name + QStringLiteral("_verify"));
            expectWellLaidOut(window, name + QStringLiteral(" verify"));

            viewModel->setCode(QStringLiteral("123456"));
            viewModel->confirm();
            settle();
            viewModel->enter();
            settle();
            saveRender(window, name + QStringLiteral("_done"));
            expectWellLaidOut(window, name + QStringLiteral(" done"));
        }
    }
}

} // namespace

#include "signup_window_test.moc"
