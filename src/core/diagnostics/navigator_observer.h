// What a navigator tells its observers about page changes. The router drives
// a page stack and reports each push, pop, replacement and removal here with
// a description of the routes involved (null where there is none).
#pragma once

#include <QString>

struct NavigatorRoute {
    // The route's name, when it has one.
    QString name;
    // For a router page: the matched location it was built for.
    QString pageKey;
    // Dialogs, menus and bottom sheets.
    bool isPopup = false;
    // The kind of route, as last resort of a description.
    QString typeName;
};

class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(const NavigatorRoute *route, const NavigatorRoute *previous) = 0;
    virtual void didPop(const NavigatorRoute *route, const NavigatorRoute *previous) = 0;
    virtual void didReplace(const NavigatorRoute *newRoute, const NavigatorRoute *oldRoute) = 0;
    virtual void didRemove(const NavigatorRoute *route, const NavigatorRoute *previous) = 0;
};
