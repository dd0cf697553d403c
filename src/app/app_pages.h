// The program's route table: for each route that has a page (app_routes.h
// names the routes and their patterns), the page it shows and how that
// page's view model is made; and the mounts of the shells' sections and
// tabs, which show pages of several features. The routed view
// (VantoroAppView.qml) mounts every route from here, so a new page is one
// entry in appPageEntries() (app_pages.cpp), and a new section one mount.
//
// A route without an entry shows its role's frame (RoutedPages.qml).
#pragma once

#include "core/router/app_routes.h"
#include "features/client/presentation/screens/client_portal_tabs.h"
#include "features/office/presentation/screens/office_sections.h"
#include "features/superadmin/presentation/screens/super_admin_shell_view_model.h"
#include "features/technician/presentation/screens/technician_sections.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Localizer;
class ProviderContainer;
class TourRoute;

struct AppPageEntry {
    AppRouteId route;
    // The "qrc:/Vantoro/..." address of its page, which takes a required
    // property `viewModel`.
    QString page;
    // The page takes `controller` too, the router of the window.
    bool takesController = false;
    // The view model of the page shown for `page` (its ":id" segment as the
    // router let it through), owned by `parent`.
    std::function<QObject *(ProviderContainer &, Localizer &, const RoutePage &page, QObject *parent)>
        viewModel;
};

// A view model made from the container and the localizer alone, owned by
// `parent`: the maker of most mounts.
template <typename ViewModel>
QObject *makeViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent)
{
    return new ViewModel(container, localizer, parent);
}

// The maker of the restart card of `tour` (one of the static routes) on a
// settings page.
std::function<QObject *(ProviderContainer &, Localizer &, QObject *)> tourRestartCardMaker(const TourRoute &tour);

// Every route that has a page, in the order of AppRoutes::all().
const QList<AppPageEntry> &appPageEntries();
// The entry of the route, or null for a route without a page.
const AppPageEntry *appPageOf(AppRouteId route);

// The sections of the office shell, the technician's home and the client
// portal as this program mounts them.
const OfficeSectionMounts &officeSectionMounts();
const TechnicianSectionMounts &technicianSectionMounts();
const ClientTabMounts &clientTabMounts();
// The sections of the operator's shell.
const SuperAdminSectionMounts &superAdminSectionMounts();
