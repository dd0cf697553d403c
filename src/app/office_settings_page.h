// The office settings page as the program mounts it: the cards of other
// features on it (billing profile, tour restart, support, problem report)
// and the office administrator's password change, whose row lives in the
// company registry. They meet here, above the features.
#pragma once

#include "features/settings/presentation/cards/office_page/office_settings_screen_view_model.h"

#include <QCoro/QCoroTask>
#include <QString>

class ProviderContainer;

const OfficeSettingsMounts &officeSettingsMounts();

// The office administrator's own password change: refused while the cloud
// is out of reach; the hash of the new password stored in the company row,
// then that row read again by code and pushed with the hash (waited for),
// then the backend sign-in with it and the remembered credentials.
QCoro::Task<void> changeOfficeAdminPassword(ProviderContainer &container, QString companyCode,
                                            QString newPassword);
