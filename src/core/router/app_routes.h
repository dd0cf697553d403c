// The routes of the application: nine flat paths, how a location is matched
// to one of them, and the home path of each role. A helper: no state.
#pragma once

#include "core/session/app_session.h"

#include <QList>
#include <QString>

#include <optional>

enum class AppRouteId {
    login,             // "/"
    signup,            // "/signup"
    superAdmin,        // "/superadmin"
    technicianHome,    // "/technician"
    intervention,      // "/technician/:id"
    adulticideTracker, // "/technician/adulticide/:id"
    larvicideCampaign, // "/technician/larvicide/:id"
    office,            // "/office"
    clientPortal,      // "/client/:id"
};

// A location matched to its route: the page the router shows for it.
struct RoutePage {
    AppRouteId route = AppRouteId::login;
    // As navigated to, query included.
    QString location;
    // The location without query and fragment: what the routes and the
    // redirect test, and the page's key.
    QString path;
    // The ":id" segment, for the routes that have one.
    QString idText;
    // The segment as a whole number, when it is one.
    std::optional<qint64> id;

    bool operator==(const RoutePage &) const = default;
};

class AppRoutes {
public:
    // The route's pattern, as in the comments of AppRouteId.
    static QString pattern(AppRouteId route);
    // Every route, in matching order.
    static QList<AppRouteId> all();

    // The page of the first route whose pattern matches the location's path
    // (an ":id" segment matches any one non-empty segment), or none.
    static std::optional<RoutePage> match(const QString &location);
    // The location without its query and fragment.
    static QString pathOf(const QString &location);
    // Decimal digits with an optional leading minus that fit in 64 bits;
    // anything else (blanks, a plus sign, letters, an empty text) is none.
    static std::optional<qint64> parseWholeNumber(const QString &text);

    // The home of a session: "/superadmin", "/office", "/technician" or
    // "/client/<clientId>".
    static QString _homeFor(const AppSession &session);
    // The home a page of the route stands above, where its way back leads
    // when nothing lies below it on the stack: "/technician" for the
    // intervention, adulticide and larvicide pages; none for the homes, the
    // login and the sign-up.
    static std::optional<QString> homeAbove(AppRouteId route);
};
