// The login screen's actions in the program: the sign-in service, the
// remembered credentials in the protected credential store and the first
// synchronisation after a sign-in. The database, the sync service and the
// file queue are read from the container at each call, so a provider rebuilt
// meanwhile is the one used.
#pragma once

#include "core/providers/provider_container.h"
#include "features/auth/presentation/screens/login_actions.h"

class ServiceLoginActions : public LoginActions {
public:
    // The container must outlive this object and the tasks it starts.
    explicit ServiceLoginActions(ProviderContainer &container) : m_container(container) {}

    // authenticate; its three refusals become the failures of the same name.
    QCoro::Task<SignInResult> signIn(std::optional<QString> companyCode, QString email,
                                     QString password) override;
    QCoro::Task<std::optional<RememberedLogin>> loadRemembered() override;
    // Both run detached; a failure of the store goes to the uncaught-error
    // handling, never to the screen.
    void remember(QString companyCode, QString email, QString password) override;
    void forget() override;
    void startCloudSyncAfterSignIn(QString email, QString password, AppSession session) override;

private:
    ProviderContainer &m_container;
};
