// The operator's change of the master password: the own password change
// with the operator settings row as the place of the hash.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class ProviderContainer;
class SuperAdminSettingsRepository;

// Local step: the hash of the new password into the operator settings row
// (whose push the repository starts without waiting). Cloud step: the row
// read again and pushed, waited for. Fails as changeOwnPassword does.
QCoro::Task<void> changeSuperAdminOwnPassword(ProviderContainer &container,
                                              std::shared_ptr<SuperAdminSettingsRepository> settings,
                                              QString newPassword);
