/*
 * Follows one company's licence row and offers the removal of its sample data. The row drives
 * shown(), and remove() checks it again before starting the detached coroutine _remove(). That
 * coroutine raises the busy flag, awaits the service and turns the result into one of three snack
 * bars. It may outlive the card, so it reaches the card and the localizer through guarded pointers
 * after the wait.
 */
#include "demo_data_card_view_model.h"

#include "core/database/tenant_write_guard.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "core/tenant/company_license_by_code_provider.h"
#include "core/tenant/company_license_state.h"
#include "core/tenant/demo_data_service.h"
#include "core/utils/scope_guard.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QDebug>
#include <QPointer>

DemoDataCardViewModel::DemoDataCardViewModel(ProviderContainer &container, Localizer &localizer,
                                             QObject *parent)
    : CompanyCard(container, localizer, parent)
{
    // The company code is read once, here: the card keeps following the row of the company that
    // was current when it was built.
    m_row = new ProviderProperty(
        container, companyLicenseByCodeProvider(container.read(currentCompanyCodeProvider)), this);
    connect(m_row, &ProviderProperty::changed, this, &DemoDataCardViewModel::rowChanged);
}

std::optional<CompanyLicense> DemoDataCardViewModel::row() const
{
    if (!m_row->hasValue() || m_row->value().isNull()) {
        return std::nullopt;
    }
    return m_row->value().value<CompanyLicense>();
}

bool DemoDataCardViewModel::shown() const
{
    const std::optional<CompanyLicense> license = row();
    return license && CompanyLicenseState::demoState(*license) == DemoDataState::seeded;
}

void DemoDataCardViewModel::remove()
{
    const std::optional<CompanyLicense> license = row();
    // A second call during a running removal, or one made after the row stopped being "seeded",
    // ends here.
    if (busy() || !license || !shown()) {
        return;
    }
    UncaughtErrors::runDetached(_remove(license->companyCode));
}

QCoro::Task<> DemoDataCardViewModel::_remove(QString companyCode)
{
    setBusy(true);
    // The card may be destroyed while the service works. The pointer then turns null and the guard
    // below skips setBusy.
    QPointer<DemoDataCardViewModel> card(this);
    QPointer<Localizer> texts(&localizer());
    // Runs on each way out of the coroutine, the early co_return included, so the busy flag cannot
    // stay raised.
    const ScopeGuard lower([card] {
        if (card) {
            card->setBusy(false);
        }
    });
    const std::shared_ptr<DemoDataService> service = container().read(demoDataServiceProvider);
    std::exception_ptr failure;
    try {
        if (!service) {
            // Caught just below, so a missing service is reported like a removal that failed.
            throw std::runtime_error("sample-data service not set");
        }
        co_await service->remove(companyCode);
    } catch (...) {
        failure = std::current_exception();
    }
    // The message needs the localizer but not the card, so it still appears when the card has
    // gone.
    if (!texts) {
        co_return;
    }
    if (!failure) {
        showAppSnackBar(texts->catalogue().subscriptionDemoRemoved());
    } else if (isReadOnlyRefusal(failure)) {
        showAppSnackBar(texts->catalogue().tenantReadOnlyError());
    } else {
        showAppSnackBar(texts->catalogue().subscriptionDemoRemoveFailed());
    }
}
