// The login page driven through its real QML (qml/tst_login_screen.qml):
// typing, clicks and key presses against a LoginViewModel whose sign-in is
// a fake the QML test sets up through the harness below.
#include "features/auth/presentation/screens/login_view_model.h"

#include "fake_login_actions.h"

#include "core/i18n/language_providers.h"
#include "core/i18n/localizer_binding.h"
#include "core/session/session_providers.h"
#include "core/theme/app_theme.h"

#include "support/fake_preferences.h"
#include "support/keep_gl_driver_loaded.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_AuthPlugin)

namespace {
const QString kOperator = QStringLiteral("operator@vantoro.test");
} // namespace

// What a QML test sets up and inspects around the page.
class LoginHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString operatorEmail READ operatorEmail CONSTANT)

public:
    explicit LoginHarness(QObject *parent) : QObject(parent) { reset(); }

    QString operatorEmail() const { return kOperator; }

    // A fresh program state: Italian device, nobody signed in, no answers set.
    Q_INVOKABLE void reset()
    {
        m_viewModels.clear();
        m_binding.reset();
        m_container.reset();
        m_preferences.reset(); // languages chosen by earlier tests go too
        m_preferences = std::make_unique<FakePreferences>();
        m_container = std::make_unique<ProviderContainer>();
        m_container->notifier(devicePreferredLocalesProvider).setState({QStringLiteral("it-IT")});
        m_binding = std::make_unique<LocalizerBinding>(*m_container, m_localizer);
        m_actions = std::make_shared<FakeLoginActions>();
    }

    // The view model of a new login page. The harness keeps it until the
    // next reset: an object without a parent that a Q_INVOKABLE returns
    // would otherwise belong to the JavaScript engine, whose garbage
    // collector deletes it whenever it finds no script reference left, while
    // the harness still holds it.
    Q_INVOKABLE LoginViewModel *newViewModel()
    {
        m_viewModels.push_back(
            std::make_unique<LoginViewModel>(*m_container, m_localizer, m_actions, kOperator));
        LoginViewModel *viewModel = m_viewModels.back().get();
        QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::CppOwnership);
        return viewModel;
    }

    Q_INVOKABLE void setRemembered(const QString &email, const QString &password, const QString &companyCode)
    {
        m_actions->remembered = RememberedLogin{
            email, password, companyCode.isEmpty() ? std::nullopt : std::optional(companyCode)};
    }
    Q_INVOKABLE void setInstallerSetup(const QString &email, const QString &companyCode)
    {
        m_actions->setup = InstallerSetup{companyCode, email, std::nullopt};
    }
    Q_INVOKABLE void holdPrefill() { m_actions->holdPrefill = true; }
    Q_INVOKABLE void holdSignIn() { m_actions->holdSignIn = true; }
    Q_INVOKABLE void release() { m_actions->release(); }
    // The next sign-in answers this failure ("invalidCredentials", ...) or,
    // with "", a session of this role.
    Q_INVOKABLE void answerFailure(const QString &failure)
    {
        m_actions->nextResult = failure == QStringLiteral("tooManyAttempts") ? SignInFailure::tooManyAttempts
                                : failure == QStringLiteral("accountNotOnDevice")
                                    ? SignInFailure::accountNotOnDevice
                                    : SignInFailure::invalidCredentials;
    }
    Q_INVOKABLE void answerOperator()
    {
        m_actions->nextResult = sessionOf(AppRole::superAdmin, QStringLiteral("SUPERADMIN"));
    }
    Q_INVOKABLE void forceLogout()
    {
        m_container->notifier(forcedLogoutReasonProvider).setState(ForcedLogoutReason::sessionRevoked);
    }

    Q_INVOKABLE QString sessionRole()
    {
        const auto session = m_container->read(sessionProvider);
        return session ? appRoleName(session->role) : QString();
    }
    Q_INVOKABLE int signInCount() const { return static_cast<int>(m_actions->signIns.size()); }
    // The company code of the last sign-in; "<none>" when none was sent.
    Q_INVOKABLE QString lastCompanyCode() const
    {
        return m_actions->signIns.isEmpty()
                   ? QString()
                   : m_actions->signIns.last().companyCode.value_or(QStringLiteral("<none>"));
    }
    Q_INVOKABLE QString lastEmail() const
    {
        return m_actions->signIns.isEmpty() ? QString() : m_actions->signIns.last().email;
    }
    Q_INVOKABLE int rememberCount() const { return static_cast<int>(m_actions->remembers.size()); }
    Q_INVOKABLE int forgetCount() const { return m_actions->forgets; }

private:
    std::unique_ptr<FakePreferences> m_preferences;
    Localizer m_localizer;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<LocalizerBinding> m_binding;
    std::shared_ptr<FakeLoginActions> m_actions;
    std::vector<std::unique_ptr<LoginViewModel>> m_viewModels;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        AppTheme::install();
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), new LoginHarness(engine));
    }
    void cleanupTestCase() { keepGlDriverLoaded(); }
};

QUICK_TEST_MAIN_WITH_SETUP(login_screen, Setup)

#include "login_quick_test.moc"
