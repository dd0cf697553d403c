/*
 * Asks for one image file and turns a picker failure into a message and an empty result, which
 * callers see just like a cancel.
 */
#include "image_pick.h"

#include "core/utils/image_limits.h"
#include "shared/widgets/scaffold_messenger.h"

QCoro::Task<std::optional<PickedFile>> pickImageFile(QPointer<QObject> owner, Localizer &localizer)
{
    QString failure;
    try {
        QCoro::Task<std::optional<PickedFile>> picking = FilePicker::instance().pickFile(
            {.title = {}, .filterName = {}, .extensions = kImageFileExtensions, .maxBytes = kMaxImageBytes});
        co_return co_await std::move(picking);
    } catch (const FilePickError &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The owner may have been destroyed while the picker was open, and the localizer may have gone
    // with it.
    if (owner) {
        showAppSnackBar(localizer.catalogue().commonErrorWithDetail(failure));
    }
    co_return std::nullopt;
}
