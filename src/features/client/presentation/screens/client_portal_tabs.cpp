#include "features/client/presentation/screens/client_portal_tabs.h"

#include "features/campaigns/presentation/screens/client_campaigns_view_model.h"
#include "features/client/presentation/screens/client_interventions_view_model.h"
#include "features/client/presentation/screens/client_profile_view_model.h"
#include "features/client/presentation/screens/client_support_view_model.h"
#include "features/compliance/presentation/screens/compliance_view_model.h"
#include "features/documents/presentation/screens/client_documents_tab_view_model.h"
#include "features/documents/presentation/screens/material_safety_sheets_list_view_model.h"
#include "l10n/generated/app_localizations.h"

#include <QtQml/qqmlextensionplugin.h>

// The pages of the campaigns, documents, safety and compliance tabs come from
// their features' modules.
Q_IMPORT_QML_PLUGIN(Vantoro_CampaignsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_DocumentsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_CompliancePlugin)

const QList<ClientTabEntry> &shownClientTabEntries()
{
    using Inputs = ClientPortalPageInputs;
    static const QList<ClientTabEntry> entries{
        {ClientTabId::anagrafica, QStringLiteral("badge"),
         QStringLiteral("qrc:/Vantoro/Client/screens/ClientProfileScreen.qml"),
         [](ProviderContainer &container, Localizer &localizer, const Inputs &in,
            QObject *parent) -> QObject * {
             return new ClientProfileViewModel(container, localizer, in.client, in.companyName, parent);
         },
         true},
        {ClientTabId::storico, QStringLiteral("timeline"),
         QStringLiteral("qrc:/Vantoro/Client/screens/ClientInterventionsScreen.qml"),
         [](ProviderContainer &container, Localizer &localizer, const Inputs &in,
            QObject *parent) -> QObject * {
             return new ClientInterventionsViewModel(container, localizer, in.client, in.companyName, parent);
         },
         true},
        {ClientTabId::supporto, QStringLiteral("support_agent"),
         QStringLiteral("qrc:/Vantoro/Client/screens/ClientSupportScreen.qml"),
         [](ProviderContainer &container, Localizer &localizer, const Inputs &in,
            QObject *parent) -> QObject * {
             return new ClientSupportViewModel(container, localizer, in.client.id, in.readOnly, parent);
         }},
        {ClientTabId::campagne, QStringLiteral("map"),
         QStringLiteral("qrc:/Vantoro/Campaigns/screens/ClientCampaignsTab.qml"),
         [](ProviderContainer &container, Localizer &localizer, const Inputs &in,
            QObject *parent) -> QObject * {
             return new ClientCampaignsViewModel(container, localizer, in.client.id, parent);
         }},
        {ClientTabId::documentale, QStringLiteral("folder_open"),
         QStringLiteral("qrc:/Vantoro/Documents/screens/ClientDocumentsTab.qml"),
         [](ProviderContainer &container, Localizer &localizer, const Inputs &in,
            QObject *parent) -> QObject * {
             return new ClientDocumentsTabViewModel(container, localizer, in.client.id, parent);
         }},
        {ClientTabId::sicurezza, QStringLiteral("health_and_safety"),
         QStringLiteral("qrc:/Vantoro/Documents/screens/MaterialSafetySheetsList.qml"),
         [](ProviderContainer &container, Localizer &localizer, const Inputs &, QObject *parent)
             -> QObject * { return new MaterialSafetySheetsListViewModel(container, localizer, parent); }},
        {ClientTabId::compliance, QStringLiteral("verified_user"),
         QStringLiteral("qrc:/Vantoro/Compliance/screens/ComplianceView.qml"),
         [](ProviderContainer &container, Localizer &localizer, const Inputs &,
            QObject *parent) -> QObject * { return new ComplianceViewModel(container, localizer, parent); }},
    };
    return entries;
}

std::optional<int> shownClientTabIndexOf(ClientTabId id)
{
    const QList<ClientTabEntry> &entries = shownClientTabEntries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].id == id) {
            return i;
        }
    }
    return std::nullopt;
}

QString clientTabLabel(const AppLocalizations &texts, ClientTabId id)
{
    switch (id) {
    case ClientTabId::anagrafica:
        return texts.sectionProfileAndContracts();
    case ClientTabId::storico:
        return texts.sectionInterventionHistory();
    case ClientTabId::supporto:
        return texts.sectionSupport();
    case ClientTabId::campagne:
        return texts.sectionCampaigns();
    case ClientTabId::documentale:
        return texts.sectionDocuments();
    case ClientTabId::sicurezza:
        return texts.sectionMaterialSafety();
    case ClientTabId::compliance:
        return texts.sectionCompliance();
    case ClientTabId::impostazioni:
        return texts.sectionSettings();
    }
    return {};
}
