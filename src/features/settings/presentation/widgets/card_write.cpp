#include "card_write.h"

#include "core/database/tenant_write_guard.h"
#include "core/i18n/describe_error.h"
#include "shared/widgets/dialog_write.h"
#include "shared/widgets/scaffold_messenger.h"

void runCardWrite(QObject *owner, Localizer &localizer, QCoro::Task<> write,
                  std::function<void(bool busy)> setBusy, std::function<void()> succeeded)
{
    Localizer *texts = &localizer;
    // A failure is told here unless it is the read-only refusal, and goes on
    // to the uncaught-error handling in every case.
    runDialogWrite(owner, std::move(write), std::move(setBusy), std::move(succeeded),
                   [texts](std::exception_ptr failure) {
                       if (!isReadOnlyRefusal(failure)) {
                           showAppSnackBar(describeErrorWithDetail(texts->catalogue(), failure));
                       }
                       return false;
                   });
}
