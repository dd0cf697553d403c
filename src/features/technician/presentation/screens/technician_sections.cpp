#include "features/technician/presentation/screens/technician_sections.h"

#include "core/database/sql/enum_traits.h"
#include "core/router/shell_navigation.h"
#include "features/campaigns/presentation/screens/technician_campaigns_view_model.h"
#include "features/documents/presentation/screens/material_safety_sheets_list_view_model.h"
#include "features/compliance/presentation/screens/compliance_view_model.h"
#include "features/technician/presentation/screens/technician_attendance_view_model.h"
#include "features/technician/presentation/screens/technician_calendar_view_model.h"
#include "features/technician/presentation/screens/technician_intervention_lists.h"

#include <QtQml/qqmlextensionplugin.h>

// The campaigns and safety sections' pages come from their features' modules.
Q_IMPORT_QML_PLUGIN(Vantoro_CampaignsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_DocumentsPlugin)
// So does the compliance section's.
Q_IMPORT_QML_PLUGIN(Vantoro_CompliancePlugin)

namespace {

template <typename ViewModel>
QObject *makeViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent)
{
    return new ViewModel(container, localizer, parent);
}

} // namespace

const QList<TechnicianNavEntry> &visibleTechnicianEntries()
{
    static const QList<TechnicianNavEntry> entries{
        {TechnicianScreenId::oggi, QStringLiteral("calendar_today"), QStringLiteral("today"),
         QStringLiteral("TechnicianTodayScreen.qml"), &makeViewModel<TechnicianTodayViewModel>},
        {TechnicianScreenId::calendario, QStringLiteral("date_range"), QStringLiteral("calendar_month"),
         QStringLiteral("TechnicianCalendarScreen.qml"), &makeViewModel<TechnicianCalendarViewModel>},
        {TechnicianScreenId::rapporti, QStringLiteral("checklist"), QStringLiteral("fact_check"),
         QStringLiteral("TechnicianReportsScreen.qml"), &makeViewModel<TechnicianReportsViewModel>},
        {TechnicianScreenId::campagne, QStringLiteral("map"), QStringLiteral("map"),
         QStringLiteral("qrc:/Vantoro/Campaigns/screens/TechnicianCampaignsScreen.qml"),
         &makeViewModel<TechnicianCampaignsViewModel>},
        {TechnicianScreenId::sicurezza, QStringLiteral("health_and_safety"),
         QStringLiteral("health_and_safety"),
         QStringLiteral("qrc:/Vantoro/Documents/screens/ReadOnlyMaterialSafetySheetsScreen.qml"),
         &makeViewModel<MaterialSafetySheetsListViewModel>},
        {TechnicianScreenId::compliance, QStringLiteral("verified_user"), QStringLiteral("verified_user"),
         QStringLiteral("qrc:/Vantoro/Compliance/screens/ComplianceView.qml"),
         &makeViewModel<ComplianceViewModel>},
        {TechnicianScreenId::presenze, QStringLiteral("schedule"), QStringLiteral("watch_later"),
         QStringLiteral("TechnicianAttendanceScreen.qml"), &makeViewModel<TechnicianAttendanceViewModel>},
    };
    return entries;
}

std::optional<int> technicianScreenIndexOf(TechnicianScreenId id)
{
    const QList<TechnicianNavEntry> &entries = visibleTechnicianEntries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].id == id) {
            return i;
        }
    }
    return std::nullopt;
}

QString technicianNavAnchorId(TechnicianScreenId id)
{
    return QStringLiteral("technician.nav.") + toName(id);
}

QString technicianTodayFirstCardAnchor()
{
    return QStringLiteral("technician.el.today_first_card");
}

bool navigateTechnicianTour(ProviderContainer &container, const QVariant &target)
{
    if (target.metaType() != QMetaType::fromType<TechnicianScreenId>()) {
        return false;
    }
    const std::optional<int> index = technicianScreenIndexOf(target.value<TechnicianScreenId>());
    if (!index) {
        return false;
    }
    container.notifier(technicianShellTabIndexProvider).setState(*index);
    return true;
}
