// The open dialog for one picture of the settings cards (a logo, a badge):
// the chosen file, or none when the user cancels. A file that cannot be read
// or is larger than kMaxImageBytes shows commonErrorWithDetail and gives
// none, so the earlier choice stays.
#pragma once

#include "l10n/localizer.h"
#include "platform/file_picker.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

// `owner` is the view that asked; nothing shows once it has gone. The
// localizer must outlive it.
QCoro::Task<std::optional<PickedFile>> pickImageFile(QPointer<QObject> owner, Localizer &localizer);
