// Renders the login page in a real window under a virtual X server with the
// Material style, at a desktop (1280×800) and a phone (390×844) size, in
// German and Italian, and writes the pictures to <build>/renders/. In all
// nine languages, empty and filled in, with the longest message shown, no
// text of the page may be cut off or overlap another; the check itself is
// shown to catch a broken layout.
#include "features/auth/presentation/screens/login_view_model.h"

#include "fake_login_actions.h"

#include "core/i18n/app_language.h"
#include "core/i18n/language_providers.h"
#include "core/i18n/localizer_binding.h"
#include "core/theme/app_theme.h"

#include "support/fake_preferences.h"
#include "support/render_support.h"
#include "support/theme_environment.h"
#include "support/text_layout_check.h"

#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_AuthPlugin)

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

const QString kOperator = QStringLiteral("operator@vantoro.test");

class LoginRenderTest : public ::testing::Test {
protected:
    LoginRenderTest()
    {
        container.notifier(devicePreferredLocalesProvider).setState({QStringLiteral("it-IT")});
    }

    // Shows a new login page in a window of this size.
    QQuickWindow *show(QSize size)
    {
        engine.reset(); // the old page goes before its view model
        viewModel = std::make_unique<LoginViewModel>(container, localizer, actions, kOperator);
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get())},
                                      {QStringLiteral("width"), size.width()},
                                      {QStringLiteral("height"), size.height()}});
        engine->loadData(R"(
            import QtQuick
            import QtQuick.Controls
            import Vantoro.Auth
            ApplicationWindow {
                id: window
                required property LoginViewModel viewModel
                visible: true
                LoginScreen {
                    objectName: "loginScreen"
                    anchors.fill: parent
                    viewModel: window.viewModel
                }
            }
        )");
        EXPECT_EQ(engine->rootObjects().size(), 1);
        if (engine->rootObjects().isEmpty()) {
            return nullptr;
        }
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    void fillIn()
    {
        viewModel->setEmail(QStringLiteral("giulia.bianchi@disinfestazioni-esempio.it"));
        viewModel->setPassword(QStringLiteral("correct horse battery"));
        viewModel->setCompanyCode(QStringLiteral("DISINF01"));
        viewModel->setRemember(true);
    }

    // Shows the longest message of the page: a sign-in the server could not check.
    void showLongestMessage()
    {
        actions->nextResult = SignInFailure::accountNotOnDevice;
        viewModel->submit();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !viewModel->busy(); }, 5000));
        EXPECT_EQ(viewModel->errorKey(), QStringLiteral("loginErrorAccountNotOnDevice"));
    }

    FakePreferences preferences;
    ProviderContainer container;
    Localizer localizer;
    LocalizerBinding binding{container, localizer};
    std::shared_ptr<FakeLoginActions> actions = std::make_shared<FakeLoginActions>();
    std::unique_ptr<LoginViewModel> viewModel;
    std::unique_ptr<QQmlApplicationEngine> engine;
};

// Checks the page once it is still: the labels float up or down with a short
// animation, which a loaded machine can stretch well beyond its duration.
void expectWellLaidOut(QQuickWindow *window, const QString &where)
{
    EXPECT_TRUE(waitUntilSettled(window)) << where.toStdString() << ": the page kept moving";
    const QStringList problems = textLayoutProblems(window->contentItem());
    EXPECT_TRUE(problems.isEmpty()) << where.toStdString() << ":\n" << problems.join('\n').toStdString();
}

} // namespace

TEST_F(LoginRenderTest, DesktopAndPhoneInGermanAndItalian)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            QQuickWindow *window = show(size);
            ASSERT_TRUE(window);
            viewModel->languageMenu()->choose(language);
            fillIn();
            viewModel->setPassword(QStringLiteral("wrong"));
            showLongestMessage();
            const QString name =
                QStringLiteral("login_%1_%2x%3").arg(language).arg(size.width()).arg(size.height());
            const QImage picture = saveRender(window, name);

            QQuickItem *card = item(window, QStringLiteral("loginCard"));
            EXPECT_LE(card->width(), 460);
            EXPECT_NEAR(card->mapToScene(QPointF(card->width() / 2, 0)).x(), size.width() / 2.0, 1);
            // The dark gradient: darkest at the top-left, lighter to the bottom-right.
            EXPECT_LT(picture.pixelColor(2, size.height() / 2).lightness(), 60);
            // The orange glow warms the top-right corner, the teal one the bottom-left.
            const QColor topRight = picture.pixelColor(size.width() - 3, 3);
            EXPECT_GT(topRight.red(), topRight.blue()) << topRight.name().toStdString();
            const QColor bottomLeft = picture.pixelColor(3, size.height() - 3);
            EXPECT_GT(bottomLeft.green(), bottomLeft.red()) << bottomLeft.name().toStdString();
            expectWellLaidOut(window, name);

            // The operator's e-mail folds the company code away.
            viewModel->setEmail(kOperator);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !item(window, QStringLiteral("companyBox"))->isVisible(); }, 2000));
            saveRender(window, name + QStringLiteral("_operator"));
            expectWellLaidOut(window, name);
        }
    }
}

TEST_F(LoginRenderTest, NoTextIsCutOrOverlapsInAnyLanguage)
{
    for (const QSize size : {QSize(1280, 800), QSize(390, 844), QSize(320, 640)}) {
        QQuickWindow *window = show(size);
        ASSERT_TRUE(window);
        for (const AppLanguage language : AppLanguage::values()) {
            viewModel->languageMenu()->choose(language.code());
            // Empty, labels in the middle of their inputs.
            viewModel->setEmail(QString());
            viewModel->setPassword(QString());
            viewModel->setCompanyCode(QString());
            viewModel->submit();
            const QString where =
                language.code() + QStringLiteral(" %1x%2").arg(size.width()).arg(size.height());
            expectWellLaidOut(window, where + QStringLiteral(" empty"));
            // Filled in, labels raised, the longest message shown.
            fillIn();
            showLongestMessage();
            expectWellLaidOut(window, where + QStringLiteral(" filled"));
        }
    }
}

TEST_F(LoginRenderTest, TheCheckCatchesABrokenLayout)
{
    QQuickWindow *window = show(QSize(390, 844));
    ASSERT_TRUE(window);
    viewModel->languageMenu()->choose(QStringLiteral("de"));
    fillIn();
    showLongestMessage();
    expectWellLaidOut(window, QStringLiteral("de 390x844"));
    // The message moved onto the subtitle, and the sign-in label made too
    // long for its button.
    QQuickItem *message = item(window, QStringLiteral("errorLabel"));
    QQuickItem *subtitle = item(window, QStringLiteral("subtitle"));
    message->setParentItem(subtitle->parentItem()->parentItem());
    message->setPosition(subtitle->mapToItem(message->parentItem(), QPointF(0, 0)));
    QQuickItem *signIn = item(window, QStringLiteral("signInLabel"));
    signIn->setProperty("text", QString(QStringLiteral("Anmelden ")).repeated(20));
    ASSERT_TRUE(waitUntilSettled(window));
    const QStringList problems = textLayoutProblems(window->contentItem());
    EXPECT_TRUE(problems.join('\n').contains(QStringLiteral("overlaps")))
        << problems.join('\n').toStdString();
    EXPECT_TRUE(problems.join('\n').contains(QStringLiteral("signInLabel")))
        << problems.join('\n').toStdString();
}
