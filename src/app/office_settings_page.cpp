/*
 * Supplies the office settings page with cards from other features and with the password change of
 * the office administrator. The mounts pair a card's identifier with its QML address and the
 * function that makes its view model, and they also carry changeOfficeAdminPassword. That function
 * prepares two steps, one writing the local company row and one pushing it, and leaves their order
 * and the sign-in to changeOwnPassword.
 */
#include "app/office_settings_page.h"

#include "app/app_pages.h"

#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/cloud_sync_service_provider.h"
#include "core/database/app_database.h"
#include "core/database/app_database_provider.h"
#include "features/billing/presentation/widgets/billing_profile_card_model.h"
#include "features/bug_reports/presentation/report_bug_card/report_bug_card.h"
#include "features/settings/data/own_password_change.h"
#include "features/superadmin/presentation/providers/company_license_providers.h"
#include "features/support/support_contacts_cards.h"
#include "features/tour/content/tour_routes.h"

#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML module must be referenced from code, or its plugin and resources may be
// left out of the program. The billing, support and problem-report cards below are loaded from
// these modules by address.
Q_IMPORT_QML_PLUGIN(Vantoro_BillingPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_BugReportsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_SupportPlugin)

namespace {

// The company row as stored now, read by its code (exactly one), pushed
// with its password hash.
QCoro::Task<void> pushCompanyRowWithPassword(std::shared_ptr<AppDatabase> database,
                                             std::shared_ptr<CloudSyncService> cloudSync, QString companyCode)
{
    const CompanyLicensesTable t;
    // The row is read here, when the push runs, and not when the step is built. A row read earlier
    // would still carry the old hash. Database and service are held by value in the coroutine, so
    // they last across both waits.
    CompanyLicense row = co_await database->select(t).where(t.companyCode.equals(companyCode)).getSingle();
    co_await cloudSync->pushLicense(std::move(row), true);
}

} // namespace

const OfficeSettingsMounts &officeSettingsMounts()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const OfficeSettingsMounts mounts{
        {
            {OfficeSettingsCardId::billingProfile,
             QStringLiteral("qrc:/Vantoro/Billing/widgets/BillingProfileCard.qml"),
             &makeViewModel<BillingProfileCardModel>, true},
            {OfficeSettingsCardId::tourRestart,
             QStringLiteral("qrc:/Vantoro/Tour/presentation/TourRestartCard.qml"), tourRestartCardMaker(officeTour())},
            {OfficeSettingsCardId::support, QStringLiteral("qrc:/Vantoro/Support/SupportCard.qml"),
             &makeViewModel<SupportCardViewModel>},
            {OfficeSettingsCardId::reportBug,
             QStringLiteral("qrc:/Vantoro/BugReports/presentation/report_bug_card/ReportBugCard.qml"),
             &makeViewModel<ReportBugCardViewModel>},
        },
        &changeOfficeAdminPassword,
    };
    return mounts;
}

QCoro::Task<void> changeOfficeAdminPassword(ProviderContainer &container, QString companyCode,
                                            QString newPassword)
{
    const std::shared_ptr<CompanyLicenseRepository> licenses =
        container.read(companyLicenseRepositoryProvider);
    const std::shared_ptr<AppDatabase> database = container.read(appDatabaseProvider);
    const std::shared_ptr<CloudSyncService> cloudSync = container.read(cloudSyncServiceProvider);
    // The password is copied into this step, which leaves the parameter free to be moved into
    // changeOwnPassword below.
    OwnPasswordStep local = [licenses, companyCode, newPassword]() {
        return licenses->updateAdminPassword(companyCode, newPassword);
    };
    // A push that cannot be sent now stays queued; it does not fail the
    // change, whose backend sign-in then tells.
    OwnPasswordStep cloud = [database, cloudSync, companyCode]() {
        return pushCompanyRowWithPassword(database, cloudSync, companyCode);
    };
    QCoro::Task<void> change =
        changeOwnPassword(container, std::move(local), std::move(newPassword), std::move(cloud));
    co_await std::move(change);
}
