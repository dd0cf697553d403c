/*
 * Starts the creation of a company's sample data on a change of its licence row or of the
 * backend's sign-in state. Both triggers lead to one check, which reads service, session and row
 * afresh from the container, so neither has to arrive first. The constructor runs the same check
 * once itself, after the listeners are in place.
 */
#include "features/office/presentation/screens/demo_data_seeding.h"

#include "core/cloud/supabase_client_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/tenant/company_license_by_code_provider.h"
#include "core/tenant/company_license_state.h"
#include "core/tenant/demo_data_service.h"

DemoDataSeeding::DemoDataSeeding(ProviderContainer &container, QString companyCode, QObject *parent)
    : QObject(parent), m_container(container), m_companyCode(std::move(companyCode))
{
    // Without a company code nothing is followed and no check runs; the object stays idle.
    if (m_companyCode.isEmpty()) {
        return;
    }
    m_row = m_container.listen(companyLicenseByCodeProvider(m_companyCode),
                               [this](const auto &) { seedWhenRequested(); });
    // The backend sign-in ends some time after the office session began:
    // the row is looked at again when it does.
    const AsyncValue<std::shared_ptr<BackendClient>> client = m_container.read(supabaseClientProvider);
    if (client.hasValue() && client.value()) {
        m_signIn = connect(client.value().get(), &BackendClient::authStateChanged, this,
                           &DemoDataSeeding::seedWhenRequested);
    }
    seedWhenRequested();
}

DemoDataSeeding::~DemoDataSeeding()
{
    // When no connection was made, the handle is still empty and this call does nothing.
    disconnect(m_signIn);
}

void DemoDataSeeding::seedWhenRequested()
{
    const std::shared_ptr<DemoDataService> service = m_container.read(demoDataServiceProvider);
    const AsyncValue<std::shared_ptr<BackendClient>> client = m_container.read(supabaseClientProvider);
    if (!service || !client.hasValue() || !client.value() || !client.value()->currentSession()) {
        return;
    }
    const AsyncValue<std::optional<CompanyLicense>> row =
        m_container.read(companyLicenseByCodeProvider(m_companyCode));
    // The outer value says the row was read, the inner one that the company has a row.
    if (row.hasValue() && row.value() &&
        CompanyLicenseState::demoState(*row.value()) == DemoDataState::requested) {
        UncaughtErrors::runDetached(service->seedIfRequested(m_companyCode));
    }
}
