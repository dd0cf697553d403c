/*
 * Keeps the portal's tab order in one list and derives each position from it, so reordering the
 * list moves the positions too.
 */
#include "features/client/domain/client_tabs.h"

QList<ClientTabId> visibleClientTabIds()
{
    return {ClientTabId::anagrafica, ClientTabId::storico,     ClientTabId::supporto,
            ClientTabId::campagne,   ClientTabId::documentale, ClientTabId::sicurezza,
            ClientTabId::compliance, ClientTabId::impostazioni};
}

std::optional<int> clientTabIndexOf(ClientTabId id)
{
    const qsizetype index = visibleClientTabIds().indexOf(id);
    // indexOf gives -1 for an absent id, which becomes nullopt.
    return index < 0 ? std::nullopt : std::optional<int>(static_cast<int>(index));
}

QString clientNavAnchorId(ClientTabId id)
{
    return QStringLiteral("client.nav.") + toName(id);
}
