// Backs the sign-up page: the step shown (form, verify, done), the six text
// inputs, the country (preselected from the device's locale), the sample-data
// switch and the two acceptances, the loaded catalogue of legal documents,
// busy and the error line; the start, confirm and enter actions, the legal
// links, the copy of the new company code and both ways back. The error is
// held as a function of the catalogue of texts, so a change of language
// shows it in the new language.
#pragma once

#include "core/country/country.h"
#include "core/providers/provider_container.h"
#include "features/signup/domain/trial_signup.h"
#include "features/signup/presentation/screens/signup_actions.h"
#include "l10n/localizer.h"
#include "shared/widgets/language_menu_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include <QQuickItem>

class SignupViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page that shows the sign-up")

public:
    // The steps, in the order the road runs.
    enum class Step { form, verify, done };
    Q_ENUM(Step)

private:
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    // The step's name for the page: "form", "verify", "done".
    Q_PROPERTY(QString stepName READ stepName NOTIFY stepChanged)
    Q_PROPERTY(QString companyName READ companyName WRITE setCompanyName NOTIFY formChanged)
    Q_PROPERTY(QString vatNumber READ vatNumber WRITE setVatNumber NOTIFY formChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY formChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY formChanged)
    Q_PROPERTY(QString passwordConfirmation READ passwordConfirmation WRITE setPasswordConfirmation NOTIFY
                   formChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY formChanged)
    Q_PROPERTY(bool demoData READ demoData WRITE setDemoData NOTIFY formChanged)
    Q_PROPERTY(bool legalAccepted READ legalAccepted WRITE setLegalAccepted NOTIFY formChanged)
    Q_PROPERTY(bool clausesApproved READ clausesApproved WRITE setClausesApproved NOTIFY formChanged)
    Q_PROPERTY(bool passwordsHidden READ passwordsHidden NOTIFY formChanged)
    // The chosen country's code ("" when none) and what the country field
    // shows: its name in the effective language, or signupChooseCountry.
    Q_PROPERTY(QString countryCode READ countryCode NOTIFY formChanged)
    Q_PROPERTY(QString countryText READ countryText NOTIFY formChanged)
    // The messages under the fields ("" when valid), shown once the start
    // action has validated the form.
    Q_PROPERTY(QString companyNameError READ companyNameError NOTIFY formChanged)
    Q_PROPERTY(QString vatNumberError READ vatNumberError NOTIFY formChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY formChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY formChanged)
    Q_PROPERTY(QString passwordConfirmationError READ passwordConfirmationError NOTIFY formChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The error line of the current step ("" when none).
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    // signupVerifyBody with the trimmed e-mail; signupDoneBody with the code.
    Q_PROPERTY(QString verifyBody READ verifyBody NOTIFY formChanged)
    Q_PROPERTY(QString doneBody READ doneBody NOTIFY stepChanged)
    Q_PROPERTY(QString companyCode READ companyCode NOTIFY stepChanged)
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(LanguageMenuController *languageMenu READ languageMenu CONSTANT)

public:
    // Preselects the country and starts loading the catalogue. The container
    // and the localizer must outlive the view model.
    SignupViewModel(ProviderContainer &container, Localizer &localizer,
                    std::shared_ptr<SignupActions> actions, QObject *parent = nullptr);

    Step step() const { return m_step; }
    QString stepName() const;
    QString companyName() const { return m_companyName; }
    void setCompanyName(const QString &value) { setText(m_companyName, value); }
    QString vatNumber() const { return m_vatNumber; }
    void setVatNumber(const QString &value) { setText(m_vatNumber, value); }
    QString email() const { return m_email; }
    void setEmail(const QString &value) { setText(m_email, value); }
    QString password() const { return m_password; }
    void setPassword(const QString &value) { setText(m_password, value); }
    QString passwordConfirmation() const { return m_passwordConfirmation; }
    void setPasswordConfirmation(const QString &value) { setText(m_passwordConfirmation, value); }
    QString code() const { return m_code; }
    // Keeps the digits only, at most six (a pasted "123 456" reads 123456).
    void setCode(const QString &value);
    bool demoData() const { return m_demoData; }
    void setDemoData(bool value) { setFlag(m_demoData, value); }
    bool legalAccepted() const { return m_legalAccepted; }
    void setLegalAccepted(bool value) { setFlag(m_legalAccepted, value); }
    bool clausesApproved() const { return m_clausesApproved; }
    void setClausesApproved(bool value) { setFlag(m_clausesApproved, value); }
    bool passwordsHidden() const { return m_passwordsHidden; }
    const std::optional<Country> &country() const { return m_country; }
    void setCountry(std::optional<Country> country);
    QString countryCode() const { return m_country ? m_country->code : QString(); }
    QString countryText() const;
    QString companyNameError() const;
    QString vatNumberError() const;
    QString emailError() const;
    QString passwordError() const;
    QString passwordConfirmationError() const;
    bool busy() const { return m_busy; }
    QString errorText() const;
    QString verifyBody() const;
    QString doneBody() const;
    QString companyCode() const { return m_companyCode.value_or(QString()); }
    const std::optional<QString> &verificationId() const { return m_verificationId; }
    const std::optional<PublicCatalog> &catalog() const { return m_catalog; }
    LocalizedTexts *tr() const { return m_localizer.tr(); }
    LanguageMenuController *languageMenu() const { return m_languageMenu; }

    Q_INVOKABLE void togglePasswordsHidden();
    // The country field's tap: the picker over the window of `context`.
    Q_INVOKABLE void chooseCountry(QQuickItem *context);
    // A legal link ("terms", "dpa", "privacy"): the catalogue's address of
    // that document, else the legal site's, in the browser.
    Q_INVOKABLE void openLegal(const QString &documentCode);
    // The start, confirm and enter actions; each does nothing while a
    // request runs.
    Q_INVOKABLE void start();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void enter();
    // The tap on the company code: to the clipboard, with signupCodeCopied.
    Q_INVOKABLE void copyCompanyCode();
    // The back arrow: nothing while busy; from verify back to the form,
    // from the form and the done step away from the page (leave()).
    Q_INVOKABLE void back();
    // The system back (Back key, Escape): on the form it leaves the page as
    // the router's way back does (answers false: not taken here); on the
    // other steps it acts as the back arrow (answers true).
    Q_INVOKABLE bool systemBack();

    // The address a legal link opens for the language.
    QUrl legalAddress(const QString &documentCode, const QString &languageCode) const;
    // The request the start action sends with the current inputs.
    TrialSignup trialSignup() const;

signals:
    void stepChanged();
    void formChanged();
    void busyChanged();
    void errorChanged();
    void languageChanged();
    // The page asks the router for "/".
    void leave();

private:
    using ErrorText = std::function<QString(const AppLocalizations &)>;

    void setText(QString &field, const QString &value);
    void setFlag(bool &field, bool value);
    void setStep(Step step);
    void setBusy(bool busy);
    void setError(ErrorText error);
    bool formValid() const;
    QString languageCode() const;
    void loadCatalog();
    void runRequest(QCoro::Task<SignupResult> request);
    void apply(const SignupResult &result);
    void refused(const QString &code);

    static QCoro::Task<> loadCatalogTask(QPointer<SignupViewModel> screen,
                                         std::shared_ptr<SignupActions> actions);
    static QCoro::Task<> requestTask(QPointer<SignupViewModel> screen, QCoro::Task<SignupResult> request);
    static QCoro::Task<> enterTask(QPointer<SignupViewModel> screen, ProviderContainer &container,
                                   std::shared_ptr<SignupActions> actions, QString companyCode, QString email,
                                   QString password);
    static QCoro::Task<> chooseCountryTask(QPointer<SignupViewModel> screen,
                                           QCoro::Task<std::optional<Country>> picking);
    static QCoro::Task<> openLegalTask(QPointer<SignupViewModel> screen, QUrl address);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    std::shared_ptr<SignupActions> m_actions;
    LanguageMenuController *m_languageMenu;

    Step m_step = Step::form;
    QString m_companyName;
    QString m_vatNumber;
    QString m_email;
    QString m_password;
    QString m_passwordConfirmation;
    QString m_code;
    std::optional<Country> m_country;
    bool m_demoData = true;
    bool m_legalAccepted = false;
    bool m_clausesApproved = false;
    bool m_passwordsHidden = true;
    bool m_validated = false;
    bool m_busy = false;
    std::optional<PublicCatalog> m_catalog;
    std::optional<QString> m_verificationId;
    std::optional<QString> m_companyCode;
    ErrorText m_error;
};
