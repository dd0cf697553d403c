// The login page's view model over the sign-in service.
#include "features/auth/presentation/screens/login_view_model_factory.h"

#include "core/session/operator_account.h"
#include "features/auth/presentation/screens/service_login_actions.h"

std::unique_ptr<LoginViewModel> createLoginViewModel(ProviderContainer &container, Localizer &localizer,
                                                     QObject *parent)
{
    // The actions are given the same container as the view model and hold it by reference. The
    // operator's e-mail is read once here, so it stays fixed for the life of this view model.
    return std::make_unique<LoginViewModel>(container, localizer,
                                            std::make_shared<ServiceLoginActions>(container),
                                            OperatorAccount::email(), parent);
}
