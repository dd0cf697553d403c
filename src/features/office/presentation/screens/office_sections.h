// The sections of the office shell: the fixed table of the sections this
// build shows, in navigation order, each with its icon; the lookups the
// dashboard's cards and the guided tour use to switch sections; and the tour
// anchors of the navigation items.
//
// A section joins the shell with one entry in officeScreenEntries()
// (office_sections.cpp) and its mount in the program's route table
// (src/app/app_pages.cpp), which names its page and makes its view model:
// the program mounts the pages, some of which other features own. A
// section whose screen is not built is not listed, and the shell shows
// nothing in its place.
#pragma once

#include "core/i18n/label_enums.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class ProviderContainer;
class Localizer;

// One section of the shell.
struct OfficeScreenEntry {
    OfficeScreenId id;
    // The outlined Material icon of its navigation item.
    QString icon;
};

// What a section shows, as the program mounts it.
struct OfficeSectionMount {
    OfficeScreenId id;
    // Its page, which takes a required property `viewModel`: a QML file of
    // this module, named relative to the shell, or the "qrc:/Vantoro/..."
    // address of a page in another feature's module (whose plugin the
    // mounting program imports).
    QString page;
    // The view model of its page, owned by `parent`.
    std::function<QObject *(ProviderContainer &, Localizer &, QObject *parent)> viewModel;
};
using OfficeSectionMounts = QList<OfficeSectionMount>;

// The sections the shell shows, in navigation order.
const QList<OfficeScreenEntry> &officeScreenEntries();

// The position of the section among the shown ones, or none when it is not
// shown.
std::optional<int> officeScreenIndexOf(OfficeScreenId id);

// The tour anchor of a section's navigation item: "office.nav.<id>".
QString officeNavAnchorId(OfficeScreenId id);

// The tour anchor of the dashboard's card grid: "office.el.dashboard_cards".
QString officeDashboardCardsAnchorId();

// The section switcher handed to the guided tour: a target that is a shown
// office section selects it (officeShellTabIndexProvider) and answers true;
// anything else (a section not shown, another role's section) answers false
// and changes nothing.
bool navigateOfficeTour(ProviderContainer &container, const QVariant &target);
