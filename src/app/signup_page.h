// The sign-up page's actions over the program's services: the company
// backend's sign-up and catalogue (SubscriptionService), the sign-in and the
// first synchronisation of the login, and the country picker of the
// settings. They meet here, above the features.
#pragma once

#include "features/signup/presentation/screens/signup_view_model.h"

#include <memory>

class ProviderContainer;
class Localizer;

class ServiceSignupActions : public SignupActions {
public:
    // The container and the localizer must outlive the actions.
    ServiceSignupActions(ProviderContainer &container, Localizer &localizer)
        : m_container(container), m_localizer(localizer)
    {
    }

    QCoro::Task<PublicCatalog> publicCatalog() override;
    QCoro::Task<SignupResult> startTrial(TrialSignup signup) override;
    QCoro::Task<SignupResult> confirmTrial(QString verificationId, QString code) override;
    QCoro::Task<AppSession> authenticate(QString companyCode, QString email, QString password) override;
    void startCloudSyncAfterSignIn(QString email, QString password, AppSession session) override;
    QCoro::Task<std::optional<Country>> chooseCountry(QQuickItem *context, QString languageCode) override;

private:
    ProviderContainer &m_container;
    Localizer &m_localizer;
};

// The view model of "/signup" over ServiceSignupActions, owned by `parent`.
SignupViewModel *createSignupViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent);
