/*
 * Holds the fixed list of the portal's tabs and answers from it where a tab stands and what it is
 * called. A tab's place in the list is the index the portal selects by, so moving an entry shifts
 * the positions after it. Labels are looked up by id on each call, so the list holds no text that
 * a language change could outdate.
 */
#include "features/client/presentation/screens/client_portal_tabs.h"

#include "l10n/generated/app_localizations.h"

const QList<ClientTabEntry> &shownClientTabEntries()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QList<ClientTabEntry> entries{
        {ClientTabId::anagrafica, QStringLiteral("badge")},
        {ClientTabId::storico, QStringLiteral("timeline")},
        {ClientTabId::supporto, QStringLiteral("support_agent")},
        {ClientTabId::campagne, QStringLiteral("map")},
        {ClientTabId::documentale, QStringLiteral("folder_open")},
        {ClientTabId::sicurezza, QStringLiteral("health_and_safety")},
        {ClientTabId::compliance, QStringLiteral("verified_user")},
        {ClientTabId::impostazioni, QStringLiteral("settings")},
    };
    return entries;
}

std::optional<int> shownClientTabIndexOf(ClientTabId id)
{
    const QList<ClientTabEntry> &entries = shownClientTabEntries();
    // Positions count from 0: supporto, the third entry, gives 2.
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
    // With no default case, a compiler that checks enum switches can report an id without a label.
    return {};
}
