#include "card_write.h"

#include "core/database/tenant_write_guard.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QPointer>

namespace {

QCoro::Task<> awaitCardWrite(QPointer<QObject> owner, Localizer *localizer, QCoro::Task<> write,
                             std::function<void(bool busy)> setBusy, std::function<void()> succeeded)
{
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (owner) {
        setBusy(false);
        if (!failure) {
            if (succeeded) {
                succeeded();
            }
        } else if (!isReadOnlyRefusal(failure)) {
            showAppSnackBar(describeErrorWithDetail(localizer->catalogue(), failure));
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace

void runCardWrite(QObject *owner, Localizer &localizer, QCoro::Task<> write,
                  std::function<void(bool busy)> setBusy, std::function<void()> succeeded)
{
    setBusy(true);
    UncaughtErrors::runDetached(
        awaitCardWrite(owner, &localizer, std::move(write), std::move(setBusy), std::move(succeeded)));
}
