// Writes and closing of the master-data forms.
#include "features/office/presentation/widgets/master_data_form.h"

#include "shared/widgets/dialog_write.h"
#include "shared/widgets/scaffold_messenger.h"

std::optional<MasterDataForm::WriteFailure> MasterDataForm::describeWriteFailure(std::exception_ptr) const
{
    return std::nullopt;
}

namespace {

// The write, with the service it runs on held until it has ended. A local,
// not the parameter: it goes as the write ends, before the form hears of it,
// while the frame that held the parameter may last a little longer.
QCoro::Task<> holding(std::shared_ptr<void> service, QCoro::Task<> write)
{
    const std::shared_ptr<void> held = std::move(service);
    co_await std::move(write);
}

} // namespace

void MasterDataForm::startWrite(std::shared_ptr<void> service, QCoro::Task<> write)
{
    runDialogWrite(
        this, holding(std::move(service), std::move(write)), [this](bool busy) { setBusy(busy); },
        [this] { emit closeRequested(); },
        [this](std::exception_ptr failure) {
            const std::optional<WriteFailure> named = describeWriteFailure(failure);
            if (!named) {
                return false;
            }
            showAppSnackBar(named->message);
            if (named->close) {
                emit closeRequested();
            }
            return true;
        });
}

void MasterDataForm::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}
