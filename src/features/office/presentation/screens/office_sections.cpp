#include "features/office/presentation/screens/office_sections.h"

#include "core/database/sql/enum_traits.h"
#include "core/router/shell_navigation.h"
#include "features/campaigns/presentation/screens/office_campaigns_view_model.h"
#include "features/compliance/presentation/screens/compliance_view_model.h"
#include "features/documents/presentation/screens/office_material_safety_sheets_view_model.h"
#include "features/office/presentation/screens/approvals_view_model.h"
#include "features/office/presentation/screens/articles_view_model.h"
#include "features/office/presentation/screens/calendar_view_model.h"
#include "features/office/presentation/screens/clients_view_model.h"
#include "features/office/presentation/screens/intervention_reports_view_model.h"
#include "features/office/presentation/screens/office_attendance_view_model.h"
#include "features/office/presentation/screens/office_dashboard_view_model.h"
#include "features/office/presentation/screens/technicians_view_model.h"
#include "features/office/presentation/screens/vehicles_view_model.h"
#include "features/tickets/presentation/screens/office_tickets_view_model.h"

#include <QtQml/qqmlextensionplugin.h>

// The QML modules of the pages that other features own and the shell loads
// by URL: registered wherever the shell is linked, so no program or test that
// shows the shell can miss one.
Q_IMPORT_QML_PLUGIN(Vantoro_TicketsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_CampaignsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_CompliancePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_DocumentsPlugin)

namespace {

template <typename ViewModel>
QObject *makeViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent)
{
    return new ViewModel(container, localizer, parent);
}

} // namespace

const QList<OfficeScreenEntry> &officeScreenEntries()
{
    static const QList<OfficeScreenEntry> entries{
        {OfficeScreenId::dashboard, QStringLiteral("dashboard"), QStringLiteral("OfficeDashboardScreen.qml"),
         &makeViewModel<OfficeDashboardViewModel>},
        {OfficeScreenId::calendario, QStringLiteral("calendar_month"), QStringLiteral("CalendarScreen.qml"),
         &makeViewModel<CalendarViewModel>},
        {OfficeScreenId::approvazioni, QStringLiteral("fact_check"), QStringLiteral("ApprovalsScreen.qml"),
         &makeViewModel<ApprovalsViewModel>},
        {OfficeScreenId::rapportiIntervento, QStringLiteral("description"),
         QStringLiteral("InterventionReportsScreen.qml"), &makeViewModel<InterventionReportsViewModel>},
        {OfficeScreenId::articoli, QStringLiteral("inventory_2"), QStringLiteral("ArticlesScreen.qml"),
         &makeViewModel<ArticlesViewModel>},
        {OfficeScreenId::tecnici, QStringLiteral("engineering"), QStringLiteral("TechniciansScreen.qml"),
         &makeViewModel<TechniciansViewModel>},
        {OfficeScreenId::clienti, QStringLiteral("groups"), QStringLiteral("ClientsScreen.qml"),
         &makeViewModel<ClientsViewModel>},
        {OfficeScreenId::ticket, QStringLiteral("support_agent"),
         QStringLiteral("qrc:/Vantoro/Tickets/screens/OfficeTicketsSection.qml"),
         &makeViewModel<OfficeTicketsViewModel>},
        {OfficeScreenId::presenze, QStringLiteral("access_time"),
         QStringLiteral("OfficeAttendanceScreen.qml"), &makeViewModel<OfficeAttendanceViewModel>},
        {OfficeScreenId::campagne, QStringLiteral("route"),
         QStringLiteral("qrc:/Vantoro/Campaigns/screens/OfficeCampaignsSection.qml"),
         &makeViewModel<OfficeCampaignsViewModel>},
        {OfficeScreenId::schedeSicurezza, QStringLiteral("health_and_safety"),
         QStringLiteral("qrc:/Vantoro/Documents/screens/OfficeMaterialSafetySheetsScreen.qml"),
         &makeViewModel<OfficeMaterialSafetySheetsViewModel>},
        {OfficeScreenId::mezziAziendali, QStringLiteral("local_shipping"),
         QStringLiteral("VehiclesScreen.qml"), &makeViewModel<VehiclesViewModel>},
        {OfficeScreenId::compliance, QStringLiteral("verified_user"),
         QStringLiteral("qrc:/Vantoro/Compliance/screens/ComplianceView.qml"),
         &makeViewModel<ComplianceViewModel>},
    };
    return entries;
}

std::optional<int> officeScreenIndexOf(OfficeScreenId id)
{
    const QList<OfficeScreenEntry> &entries = officeScreenEntries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].id == id) {
            return i;
        }
    }
    return std::nullopt;
}

QString officeNavAnchorId(OfficeScreenId id)
{
    return QStringLiteral("office.nav.") + toName(id);
}

QString officeDashboardCardsAnchorId()
{
    return QStringLiteral("office.el.dashboard_cards");
}

bool navigateOfficeTour(ProviderContainer &container, const QVariant &target)
{
    if (target.metaType() != QMetaType::fromType<OfficeScreenId>()) {
        return false;
    }
    const std::optional<int> index = officeScreenIndexOf(target.value<OfficeScreenId>());
    if (!index) {
        return false;
    }
    container.notifier(officeShellTabIndexProvider).setState(*index);
    return true;
}
