// The change of the signed-in user's own password, the same for every role:
// refused while the cloud cannot be reached as that user, then the role's
// local write and its push, then a new backend sign-in with the new password
// and, when credentials are remembered, the new password in them.
//
// The role's two steps are given: the technician's and the client's are
// below; the office administrator's and the operator's come with their pages.
#pragma once

#include "core/session/credential_storage.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class CloudSyncService;
class ProviderContainer;

using OwnPasswordStep = std::function<QCoro::Task<void>()>;

// Fails with OwnPasswordChangeException (offline: nothing changed;
// notYetOnCloud: the local change and its queued push stay, the remembered
// password is the old one) or with the error a step raised.
QCoro::Task<void> changeOwnPassword(std::shared_ptr<CloudSyncService> cloudSync, OwnPasswordStep localStep,
                                    QString newPassword, OwnPasswordStep cloudStep,
                                    CredentialStorage credentials);
// The same with the container's cloud sync service and the remembered
// credentials of the process-wide credential store.
QCoro::Task<void> changeOwnPassword(ProviderContainer &container, OwnPasswordStep localStep,
                                    QString newPassword, OwnPasswordStep cloudStep);

// The submit actions of the technician's and the client's settings pages:
// the row of that id is read again just before the local write (a pull
// during the cloud check may have changed it), written back with every field
// as it is then and the new password, and pushed whole with the password.
// The client's login e-mail is left as it is.
QCoro::Task<void> changeTechnicianOwnPassword(ProviderContainer &container, qint64 technicianId,
                                              QString newPassword);
QCoro::Task<void> changeClientOwnPassword(ProviderContainer &container, qint64 clientId, QString newPassword);
