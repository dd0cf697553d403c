// Backs the login page: the three inputs, whether the company code shows,
// the hidden password, busy, remember credentials and the current message;
// the prefill from the remembered credentials or the installer's defaults;
// the revoked-session message after a forced logout; and the submission,
// which signs in, sets the session, remembers or forgets the credentials and
// starts the first synchronisation. The message is held as a key, so a
// change of language shows it in the new language.
#pragma once

#include "core/providers/provider_container.h"
#include "features/auth/presentation/screens/login_actions.h"
#include "l10n/localizer.h"
#include "shared/widgets/language_menu_controller.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The messages the login page shows, by their catalogue keys.
enum class LoginMessage {
    missingCredentials, // loginErrorMissingCredentials
    missingCompanyCode, // loginErrorMissingCompanyCode
    invalidCredentials, // loginErrorInvalidCredentials
    tooManyAttempts,    // loginErrorTooManyAttempts
    accountNotOnDevice, // loginErrorAccountNotOnDevice
    sessionRevoked,     // loginSessionRevoked
};

class LoginViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page that shows the login screen")

    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY formChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY formChanged)
    Q_PROPERTY(QString companyCode READ companyCode WRITE setCompanyCode NOTIFY formChanged)
    // False while the e-mail is the operator's.
    Q_PROPERTY(bool companyCodeVisible READ companyCodeVisible NOTIFY formChanged)
    // Whether the password input's enter key signs in (the operator's
    // e-mail) rather than moving on to the company code.
    Q_PROPERTY(bool passwordEnterSubmits READ passwordEnterSubmits NOTIFY formChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY formChanged)
    Q_PROPERTY(bool remember READ remember WRITE setRemember NOTIFY formChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The message's catalogue key ("" when none) and its text in the
    // current language.
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY errorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    // The texts of the current language (tr.loginEmail, ...).
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(LanguageMenuController *languageMenu READ languageMenu CONSTANT)

public:
    // Reads the forced-logout reason at once and starts the prefill. The
    // container and the localizer must outlive the view model.
    LoginViewModel(ProviderContainer &container, Localizer &localizer, std::shared_ptr<LoginActions> actions,
                   QString operatorEmail, QObject *parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString companyCode() const { return m_companyCode; }
    void setCompanyCode(const QString &companyCode);
    bool companyCodeVisible() const { return !isOperatorEmail(); }
    bool passwordEnterSubmits() const { return isOperatorEmail(); }
    bool passwordHidden() const { return m_passwordHidden; }
    bool remember() const { return m_remember; }
    void setRemember(bool remember);
    bool busy() const { return m_busy; }
    std::optional<LoginMessage> error() const { return m_error; }
    QString errorKey() const;
    QString errorText() const;
    LocalizedTexts *tr() const { return m_localizer.tr(); }
    LanguageMenuController *languageMenu() const { return m_languageMenu; }

    Q_INVOKABLE void togglePasswordHidden();
    Q_INVOKABLE void toggleRemember() { setRemember(!m_remember); }
    // Validates the inputs and signs in; started by the sign-in button and
    // by the enter key of the last input. Ignored while a sign-in runs.
    Q_INVOKABLE void submit();

    static QString keyOf(LoginMessage message);
    static QString textOf(const AppLocalizations &texts, LoginMessage message);

signals:
    void formChanged();
    void busyChanged();
    void errorChanged();
    void languageChanged();

private:
    bool isOperatorEmail() const;
    void setBusy(bool busy);
    void setError(std::optional<LoginMessage> error);
    QCoro::Task<> prefill();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    std::shared_ptr<LoginActions> m_actions;
    QString m_operatorEmail;
    LanguageMenuController *m_languageMenu;

    QString m_email;
    QString m_password;
    QString m_companyCode;
    bool m_passwordHidden = true;
    bool m_remember = false;
    bool m_busy = false;
    std::optional<LoginMessage> m_error;
};
