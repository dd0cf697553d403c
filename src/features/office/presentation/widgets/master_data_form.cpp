// Writes, closing and snack bars of the technician and vehicle forms.
#include "features/office/presentation/widgets/master_data_form.h"

#include "core/diagnostics/uncaught_errors.h"
#include "shared/widgets/scaffold_messenger.h"

void MasterDataForm::showSnackBar(const QString &text)
{
    if (ScaffoldMessenger *messenger = appScaffoldMessengerKey().currentState()) {
        messenger->showSnackBar(text);
    }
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
        if (!failure) {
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
