#include "app/app_pages.h"

#include "app/office_settings_page.h"
#include "app/signup_page.h"
#include "app/super_admin_settings_page.h"

#include "core/diagnostics/uncaught_errors.h"
#include "features/auth/presentation/screens/login_view_model_factory.h"
#include "features/billing/presentation/dialogs/invoice_dialog_model.h"
#include "features/billing/presentation/providers/billing_providers.h"
#include "features/billing/presentation/widgets/billing_panel_model.h"
#include "features/bug_reports/presentation/bug_reports_admin_screen/bug_reports_admin_view_model.h"
#include "features/bug_reports/presentation/report_bug_card/report_bug_card.h"
#include "features/campaigns/presentation/screens/client_campaigns_view_model.h"
#include "features/campaigns/presentation/screens/office_campaigns_view_model.h"
#include "features/campaigns/presentation/screens/technician_adulticide_tracker_view_model.h"
#include "features/campaigns/presentation/screens/technician_campaigns_view_model.h"
#include "features/campaigns/presentation/screens/technician_larvicide_view_model.h"
#include "features/client/presentation/screens/client_interventions_view_model.h"
#include "features/client/presentation/screens/client_portal_shell_view_model.h"
#include "features/client/presentation/screens/client_profile_view_model.h"
#include "features/client/presentation/screens/client_support_view_model.h"
#include "features/compliance/presentation/screens/compliance_view_model.h"
#include "features/documents/presentation/screens/client_documents_tab_view_model.h"
#include "features/documents/presentation/screens/material_safety_sheets_list_view_model.h"
#include "features/documents/presentation/screens/office_material_safety_sheets_view_model.h"
#include "features/office/presentation/screens/approvals_view_model.h"
#include "features/office/presentation/screens/articles_view_model.h"
#include "features/office/presentation/screens/calendar_view_model.h"
#include "features/office/presentation/screens/clients_view_model.h"
#include "features/office/presentation/screens/intervention_reports_view_model.h"
#include "features/office/presentation/screens/office_attendance_view_model.h"
#include "features/office/presentation/screens/office_dashboard_view_model.h"
#include "features/office/presentation/screens/office_shell_view_model.h"
#include "features/office/presentation/screens/technicians_view_model.h"
#include "features/office/presentation/screens/vehicles_view_model.h"
#include "features/superadmin/presentation/providers/company_license_providers.h"
#include "features/superadmin/presentation/screens/super_admin_dashboard_view_model.h"
#include "features/superadmin/presentation/screens/super_admin_shell_view_model.h"
#include "features/settings/presentation/cards/member_pages/member_settings_view_model.h"
#include "features/support/support_contacts_cards.h"
#include "features/technician/presentation/screens/intervention_screen_view_model.h"
#include "features/technician/presentation/screens/technician_attendance_view_model.h"
#include "features/technician/presentation/screens/technician_calendar_view_model.h"
#include "features/technician/presentation/screens/technician_home_view_model.h"
#include "features/technician/presentation/screens/technician_intervention_lists.h"
#include "features/tickets/presentation/screens/office_tickets_view_model.h"
#include "features/tour/content/tour_routes.h"
#include "features/tour/presentation/tour_restart_card_view_model.h"

#include <QtQml/qqmlextensionplugin.h>

// The QML modules of the pages the table names by address: registered
// wherever the table is linked, so no program or test that mounts a page can
// miss one.
Q_IMPORT_QML_PLUGIN(Vantoro_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_BillingPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_BugReportsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_CampaignsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ClientPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_CompliancePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_DocumentsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_DocumentViewsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_OfficePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_SignupPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_SuperAdminPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_SupportPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TechnicianPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TicketsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TourPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TourAnchorsPlugin)

namespace {

// A view model of the row the route's ":id" names. The router lets through
// only ids of local rows (and a client session only onto its own id);
// anything else is 0, which the page shows as not found.
template <typename ViewModel>
QObject *makeRowViewModel(ProviderContainer &container, Localizer &localizer, const RoutePage &page,
                          QObject *parent)
{
    return new ViewModel(container, localizer, page.id.value_or(0), parent);
}

// The invoice dialog of a company opened from the operator's registry; the
// waiting items are read again once it closed.
QCoro::Task<> showCompanyInvoices(QPointer<QQuickItem> view, ProviderContainer &container,
                                  Localizer &localizer, CompanyLicense company)
{
    QCoro::Task<std::optional<bool>> showing =
        showInvoiceDialog(view, container, localizer, std::move(company));
    co_await std::move(showing);
    container.invalidate(pendingBillingItemsProvider);
}

// The operator's registry with the billing panel and invoice dialog of the
// invoicing feature.
SuperAdminBilling superAdminBilling()
{
    return {
        [](ProviderContainer &container, Localizer &localizer, QObject *parent) -> QObject * {
            return new BillingPanelModel(container, localizer, companyLicensesProvider, parent);
        },
        [](ProviderContainer &container, Localizer &localizer, QQuickItem *view, CompanyLicense company) {
            UncaughtErrors::runDetached(showCompanyInvoices(view, container, localizer, std::move(company)));
        },
    };
}

// The cards of other features on the technician's and the client's settings
// pages: the restart card of the role's tour, the support card (the
// technician's page only) and the problem-report card.
MemberSettingsViewModel::ForeignCards memberSettingsCards(const TourRoute &tour, bool withSupport)
{
    MemberSettingsViewModel::ForeignCards cards{
        {QStringLiteral("tourRestart"), QStringLiteral("qrc:/Vantoro/Tour/presentation/TourRestartCard.qml"),
         tourRestartCardMaker(tour)},
        std::nullopt,
        {QStringLiteral("reportBug"),
         QStringLiteral("qrc:/Vantoro/BugReports/presentation/report_bug_card/ReportBugCard.qml"),
         &makeViewModel<ReportBugCardViewModel>},
    };
    if (withSupport) {
        cards.support = SettingsCardMount{QStringLiteral("support"),
                                          QStringLiteral("qrc:/Vantoro/Support/SupportCard.qml"),
                                          &makeViewModel<SupportCardViewModel>};
    }
    return cards;
}

} // namespace

std::function<QObject *(ProviderContainer &, Localizer &, QObject *)> tourRestartCardMaker(const TourRoute &tour)
{
    return [&tour](ProviderContainer &container, Localizer &localizer, QObject *parent) -> QObject * {
        return new TourRestartCardViewModel(container, localizer, tour, parent);
    };
}

const QList<AppPageEntry> &appPageEntries()
{
    static const QList<AppPageEntry> entries{
        {AppRouteId::login, QStringLiteral("qrc:/Vantoro/Auth/screens/LoginScreen.qml"), true,
         [](ProviderContainer &container, Localizer &localizer, const RoutePage &, QObject *parent)
             -> QObject * { return createLoginViewModel(container, localizer, parent).release(); }},
        {AppRouteId::signup, QStringLiteral("qrc:/Vantoro/Signup/screens/SignupScreen.qml"), true,
         [](ProviderContainer &container, Localizer &localizer, const RoutePage &,
            QObject *parent) -> QObject * { return createSignupViewModel(container, localizer, parent); }},
        {AppRouteId::technicianHome,
         QStringLiteral("qrc:/Vantoro/Technician/screens/TechnicianHomeScreen.qml"), true,
         [](ProviderContainer &container, Localizer &localizer, const RoutePage &,
            QObject *parent) -> QObject * {
             return new TechnicianHomeViewModel(container, localizer, technicianSectionMounts(), parent);
         }},
        {AppRouteId::intervention, QStringLiteral("qrc:/Vantoro/Technician/screens/InterventionScreen.qml"),
         true, &makeRowViewModel<InterventionScreenViewModel>},
        {AppRouteId::adulticideTracker,
         QStringLiteral("qrc:/Vantoro/Campaigns/screens/TechnicianAdulticideTrackerScreen.qml"), true,
         &makeRowViewModel<TechnicianAdulticideTrackerViewModel>},
        {AppRouteId::larvicideCampaign,
         QStringLiteral("qrc:/Vantoro/Campaigns/screens/TechnicianLarvicideScreen.qml"), true,
         &makeRowViewModel<TechnicianLarvicideViewModel>},
        {AppRouteId::office, QStringLiteral("qrc:/Vantoro/Office/screens/OfficeShellScreen.qml"), true,
         [](ProviderContainer &container, Localizer &localizer, const RoutePage &,
            QObject *parent) -> QObject * {
             return new OfficeShellViewModel(container, localizer, officeSectionMounts(), parent);
         }},
        {AppRouteId::clientPortal, QStringLiteral("qrc:/Vantoro/Client/screens/ClientPortalShellScreen.qml"),
         true,
         [](ProviderContainer &container, Localizer &localizer, const RoutePage &page,
            QObject *parent) -> QObject * {
             return new ClientPortalShellViewModel(container, localizer, page.id.value_or(0),
                                                   clientTabMounts(), parent);
         }},
        {AppRouteId::superAdmin, QStringLiteral("qrc:/Vantoro/SuperAdmin/screens/SuperAdminShellScreen.qml"),
         true,
         [](ProviderContainer &container, Localizer &localizer, const RoutePage &,
            QObject *parent) -> QObject * {
             return new SuperAdminShellViewModel(container, localizer, superAdminSectionMounts(), parent);
         }},
    };
    return entries;
}

const AppPageEntry *appPageOf(AppRouteId route)
{
    for (const AppPageEntry &entry : appPageEntries()) {
        if (entry.route == route) {
            return &entry;
        }
    }
    return nullptr;
}

const OfficeSectionMounts &officeSectionMounts()
{
    static const OfficeSectionMounts mounts{
        {OfficeScreenId::dashboard, QStringLiteral("OfficeDashboardScreen.qml"),
         &makeViewModel<OfficeDashboardViewModel>},
        {OfficeScreenId::calendario, QStringLiteral("CalendarScreen.qml"), &makeViewModel<CalendarViewModel>},
        {OfficeScreenId::approvazioni, QStringLiteral("ApprovalsScreen.qml"),
         &makeViewModel<ApprovalsViewModel>},
        {OfficeScreenId::rapportiIntervento, QStringLiteral("InterventionReportsScreen.qml"),
         &makeViewModel<InterventionReportsViewModel>},
        {OfficeScreenId::articoli, QStringLiteral("ArticlesScreen.qml"), &makeViewModel<ArticlesViewModel>},
        {OfficeScreenId::tecnici, QStringLiteral("TechniciansScreen.qml"),
         &makeViewModel<TechniciansViewModel>},
        {OfficeScreenId::clienti, QStringLiteral("ClientsScreen.qml"), &makeViewModel<ClientsViewModel>},
        {OfficeScreenId::ticket, QStringLiteral("qrc:/Vantoro/Tickets/screens/OfficeTicketsSection.qml"),
         &makeViewModel<OfficeTicketsViewModel>},
        {OfficeScreenId::presenze, QStringLiteral("OfficeAttendanceScreen.qml"),
         &makeViewModel<OfficeAttendanceViewModel>},
        {OfficeScreenId::campagne,
         QStringLiteral("qrc:/Vantoro/Campaigns/screens/OfficeCampaignsSection.qml"),
         &makeViewModel<OfficeCampaignsViewModel>},
        {OfficeScreenId::schedeSicurezza,
         QStringLiteral("qrc:/Vantoro/Documents/screens/OfficeMaterialSafetySheetsScreen.qml"),
         &makeViewModel<OfficeMaterialSafetySheetsViewModel>},
        {OfficeScreenId::mezziAziendali, QStringLiteral("VehiclesScreen.qml"),
         &makeViewModel<VehiclesViewModel>},
        {OfficeScreenId::compliance, QStringLiteral("qrc:/Vantoro/Compliance/screens/ComplianceView.qml"),
         &makeViewModel<ComplianceViewModel>},
        {OfficeScreenId::impostazioni,
         QStringLiteral("qrc:/Vantoro/Settings/cards/office_page/OfficeSettingsScreen.qml"),
         [](ProviderContainer &container, Localizer &localizer, QObject *parent) -> QObject * {
             return new OfficeSettingsScreenViewModel(container, localizer, officeSettingsMounts(), parent);
         }},
    };
    return mounts;
}

const TechnicianSectionMounts &technicianSectionMounts()
{
    static const TechnicianSectionMounts mounts{
        {TechnicianScreenId::oggi, QStringLiteral("TechnicianTodayScreen.qml"),
         &makeViewModel<TechnicianTodayViewModel>},
        {TechnicianScreenId::calendario, QStringLiteral("TechnicianCalendarScreen.qml"),
         &makeViewModel<TechnicianCalendarViewModel>},
        {TechnicianScreenId::rapporti, QStringLiteral("TechnicianReportsScreen.qml"),
         &makeViewModel<TechnicianReportsViewModel>},
        {TechnicianScreenId::campagne,
         QStringLiteral("qrc:/Vantoro/Campaigns/screens/TechnicianCampaignsScreen.qml"),
         &makeViewModel<TechnicianCampaignsViewModel>},
        {TechnicianScreenId::sicurezza,
         QStringLiteral("qrc:/Vantoro/Documents/screens/ReadOnlyMaterialSafetySheetsScreen.qml"),
         &makeViewModel<MaterialSafetySheetsListViewModel>},
        {TechnicianScreenId::compliance, QStringLiteral("qrc:/Vantoro/Compliance/screens/ComplianceView.qml"),
         &makeViewModel<ComplianceViewModel>},
        {TechnicianScreenId::presenze, QStringLiteral("TechnicianAttendanceScreen.qml"),
         &makeViewModel<TechnicianAttendanceViewModel>},
        {TechnicianScreenId::impostazioni,
         QStringLiteral("qrc:/Vantoro/Settings/cards/member_pages/TechnicianSettingsScreen.qml"),
         [](ProviderContainer &container, Localizer &localizer, QObject *parent) -> QObject * {
             return MemberSettingsViewModel::forTechnician(
                 container, localizer, memberSettingsCards(technicianTour(), true), parent);
         }},
    };
    return mounts;
}

const ClientTabMounts &clientTabMounts()
{
    using Inputs = ClientPortalPageInputs;
    static const ClientTabMounts mounts{
        {ClientTabId::anagrafica, QStringLiteral("qrc:/Vantoro/Client/screens/ClientProfileScreen.qml"),
         [](ProviderContainer &container, Localizer &localizer, const Inputs &in,
            QObject *parent) -> QObject * {
             return new ClientProfileViewModel(container, localizer, in.client, in.companyName, parent);
         },
         true},
        {ClientTabId::storico, QStringLiteral("qrc:/Vantoro/Client/screens/ClientInterventionsScreen.qml"),
         [](ProviderContainer &container, Localizer &localizer, const Inputs &in,
            QObject *parent) -> QObject * {
             return new ClientInterventionsViewModel(container, localizer, in.client, in.companyName, parent);
         },
         true},
        {ClientTabId::supporto, QStringLiteral("qrc:/Vantoro/Client/screens/ClientSupportScreen.qml"),
         [](ProviderContainer &container, Localizer &localizer, const Inputs &in,
            QObject *parent) -> QObject * {
             return new ClientSupportViewModel(container, localizer, in.client.id, in.readOnly, parent);
         }},
        {ClientTabId::campagne, QStringLiteral("qrc:/Vantoro/Campaigns/screens/ClientCampaignsTab.qml"),
         [](ProviderContainer &container, Localizer &localizer, const Inputs &in,
            QObject *parent) -> QObject * {
             return new ClientCampaignsViewModel(container, localizer, in.client.id, parent);
         }},
        {ClientTabId::documentale, QStringLiteral("qrc:/Vantoro/Documents/screens/ClientDocumentsTab.qml"),
         [](ProviderContainer &container, Localizer &localizer, const Inputs &in,
            QObject *parent) -> QObject * {
             return new ClientDocumentsTabViewModel(container, localizer, in.client.id, parent);
         }},
        {ClientTabId::sicurezza,
         QStringLiteral("qrc:/Vantoro/Documents/screens/MaterialSafetySheetsList.qml"),
         [](ProviderContainer &container, Localizer &localizer, const Inputs &, QObject *parent)
             -> QObject * { return new MaterialSafetySheetsListViewModel(container, localizer, parent); }},
        {ClientTabId::compliance, QStringLiteral("qrc:/Vantoro/Compliance/screens/ComplianceView.qml"),
         [](ProviderContainer &container, Localizer &localizer, const Inputs &,
            QObject *parent) -> QObject * { return new ComplianceViewModel(container, localizer, parent); }},
        {ClientTabId::impostazioni,
         QStringLiteral("qrc:/Vantoro/Settings/cards/member_pages/ClientSettingsScreen.qml"),
         [](ProviderContainer &container, Localizer &localizer, const Inputs &,
            QObject *parent) -> QObject * {
             return MemberSettingsViewModel::forClient(container, localizer,
                                                       memberSettingsCards(clientTour(), false), parent);
         }},
    };
    return mounts;
}

const SuperAdminSectionMounts &superAdminSectionMounts()
{
    static const SuperAdminSectionMounts mounts{
        {SuperAdminScreenId::licenzeDitte, QStringLiteral("SuperAdminDashboardScreen.qml"),
         [](ProviderContainer &container, Localizer &localizer, QObject *parent) -> QObject * {
             return new SuperAdminDashboardViewModel(container, localizer, superAdminBilling(), parent);
         }},
        {SuperAdminScreenId::segnalazioni, QStringLiteral("BugReportsAdminScreen.qml"),
         &makeViewModel<BugReportsAdminViewModel>},
        {SuperAdminScreenId::sicurezzaCompliance,
         QStringLiteral("qrc:/Vantoro/Compliance/screens/ComplianceView.qml"),
         &makeViewModel<ComplianceViewModel>},
        {SuperAdminScreenId::impostazioni, QStringLiteral("SuperAdminSettingsScreen.qml"),
         [](ProviderContainer &container, Localizer &localizer, QObject *parent) -> QObject * {
             return createSuperAdminSettingsViewModel(container, localizer, parent);
         }},
    };
    return mounts;
}
