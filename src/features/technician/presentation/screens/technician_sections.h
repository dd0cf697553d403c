// The sections of the technician's home: the fixed table of the sections
// this build shows, in the order of the navigation bar, each with its two
// icons; the lookup the guided tour uses to switch sections; and the tour
// anchor ids of the navigation items and of the first card of today's list.
//
// A section joins the home with one entry in visibleTechnicianEntries()
// (technician_sections.cpp) and its mount in the program's route table
// (src/app/app_pages.cpp), which names its page and makes its view model:
// the program mounts the pages, some of which other features own. A section
// whose screen is not built is not listed, and the home shows nothing in
// its place.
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

// One section of the home.
struct TechnicianNavEntry {
    TechnicianScreenId id;
    // The Material icons of its navigation item: while not selected, and
    // while selected.
    QString icon;
    QString selectedIcon;
};

// What a section shows, as the program mounts it.
struct TechnicianSectionMount {
    TechnicianScreenId id;
    // Its page: a QML file of this module named relative to the home, or the
    // "qrc:/Vantoro/..." address of a page in another feature's module
    // (whose plugin the mounting program imports). It takes a required
    // property `viewModel` and, where it declares it, `controller` (the
    // router of the page).
    QString page;
    // The view model of its page, owned by `parent`.
    std::function<QObject *(ProviderContainer &, Localizer &, QObject *parent)> viewModel;
};
using TechnicianSectionMounts = QList<TechnicianSectionMount>;

// The sections the home shows, in the order of the navigation bar.
const QList<TechnicianNavEntry> &visibleTechnicianEntries();

// The position of the section among the shown ones, or none when it is not
// shown.
std::optional<int> technicianScreenIndexOf(TechnicianScreenId id);

// The tour anchor of a section's navigation item: "technician.nav.<id>".
QString technicianNavAnchorId(TechnicianScreenId id);

// The tour anchor of the first card of today's list.
QString technicianTodayFirstCardAnchor();

// The section switcher of the guided tour: a target that is a shown
// technician section selects it (technicianShellTabIndexProvider) and
// answers true; anything else (a section not shown, another role's section)
// answers false and changes nothing.
bool navigateTechnicianTour(ProviderContainer &container, const QVariant &target);
