// The tabs the client portal shows in this build, in the order of its tab
// bar: each with its outlined Material icon and its label; and what the
// program's mount of a tab holds: its page and the view model its page gets,
// made from what the portal knows once the client row has loaded (the row,
// the company's name, whether the company is read-only).
//
// A tab joins the portal with one entry in shownClientTabEntries()
// (client_portal_tabs.cpp) and its mount in the program's route table
// (src/app/app_pages.cpp): the program mounts the pages, most of which other
// features own. A tab whose page is not built is not listed, and a request
// for it finds no position.
#pragma once

#include "core/database/tables/database_tables.h"
#include "features/client/domain/client_tabs.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AppLocalizations;
class ProviderContainer;
class Localizer;

// What the pages are made from.
struct ClientPortalPageInputs {
    Client client;
    QString companyName;
    bool readOnly = false;
};

struct ClientTabEntry {
    ClientTabId id;
    QString icon;
};

// What a tab shows, as the program mounts it.
struct ClientTabMount {
    ClientTabId id;
    // Its page: the "qrc:/Vantoro/..." address of a QML file that takes a
    // required property `viewModel`.
    QString page;
    // The view model of its page, owned by `parent`.
    std::function<QObject *(ProviderContainer &, Localizer &, const ClientPortalPageInputs &,
                            QObject *parent)>
        viewModel;
    // The page shows the client row or the company's name as they were when
    // it was made: it is made again when either changes.
    bool showsClientRow = false;
};
using ClientTabMounts = QList<ClientTabMount>;

// The tabs shown, in tab-bar order.
const QList<ClientTabEntry> &shownClientTabEntries();

// The position of the tab among the shown ones, or none when it is not
// shown.
std::optional<int> shownClientTabIndexOf(ClientTabId id);

// The tab's label in the current language.
QString clientTabLabel(const AppLocalizations &texts, ClientTabId id);
