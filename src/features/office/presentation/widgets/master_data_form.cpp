// Writes and closing of the master-data forms.
#include "features/office/presentation/widgets/master_data_form.h"

#include "core/diagnostics/uncaught_errors.h"
#include "shared/widgets/scaffold_messenger.h"

std::optional<MasterDataForm::WriteFailure> MasterDataForm::describeWriteFailure(std::exception_ptr) const
{
    return std::nullopt;
}

void MasterDataForm::startWrite(std::shared_ptr<void> service, QCoro::Task<> write)
{
    setBusy(true);
    UncaughtErrors::runDetached(runWrite(this, std::move(service), std::move(write)));
}

QCoro::Task<> MasterDataForm::runWrite(QPointer<MasterDataForm> form, std::shared_ptr<void> service,
                                       QCoro::Task<> write)
{
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    service.reset();
    if (form) {
        form->setBusy(false);
        const std::optional<WriteFailure> named = failure ? form->describeWriteFailure(failure) : std::nullopt;
        if (named) {
            showAppSnackBar(named->message);
            failure = nullptr;
        }
        if (!failure && (!named || named->close)) {
            emit form->closeRequested();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void MasterDataForm::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}
