// The technician's home in a window as the program shows it: the routed
// pages of a RouterController over the world's container, with the home on
// "/technician" and, on "/technician/<id>", a plain page that names the
// intervention (the intervention screen has tests of its own); and helpers
// that reach the home's sections and their items.
#pragma once

#include "technician_home_world.h"

#include "app/app_pages.h"
#include "core/router/router_controller.h"
#include "features/technician/presentation/screens/technician_calendar_view_model.h"
#include "features/technician/presentation/screens/technician_home_view_model.h"
#include "shared/widgets/scaffold_messenger.h"

#include "support/render_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_TechnicianPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)

inline const char *const kTechnicianHomeWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Router
import Vantoro.Widgets
import Vantoro.Technician

ApplicationWindow {
    id: window
    required property TechnicianHomeViewModel homeModel
    required property RouterController controller
    required property ScaffoldMessenger messenger
    visible: true
    color: AppTheme.pageBackground

    RoutedPages {
        objectName: "routedPages"
        anchors.fill: parent
        controller: window.controller
        pages: ({ "/technician": homePage, "/technician/:id": interventionPage })
    }

    SnackBarHost {
        objectName: "snackHost"
        anchors.fill: parent
        messenger: window.messenger
    }

    Component {
        id: homePage
        Item {
            id: homeItem
            property var page
            property RouterController controller
            TechnicianHomeScreen {
                anchors.fill: parent
                viewModel: window.homeModel
                controller: homeItem.controller
            }
        }
    }

    Component {
        id: interventionPage
        Item {
            property var page
            property RouterController controller
            objectName: "interventionPage:" + page.id
        }
    }
}
)";

// Loads the QML text above over one world's container and gives a test handles into the running
// window. The constructor builds the router and the home model, passes them with the messenger to
// the engine as initial properties, and keeps the root window and its routed pages. The helpers
// then find items by object name: section() returns the page that a section's host has loaded, and
// in(), calendar() and daySheet() start from that page. Call waitForHome() first and go on only
// when it returns true, since the other helpers read the window without waiting. The world is
// borrowed, so it has to outlive the view.
struct TechnicianHomeView {
    std::unique_ptr<RouterController> router;
    std::unique_ptr<TechnicianHomeViewModel> home;
    // Held by value while the key and the QML window both keep its address, so the view has to
    // stay where it was built. The unique_ptr members and the declared destructor already rule out
    // copying and moving it.
    ScaffoldMessenger messenger;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Belongs to the engine as its root object, and stays null when the QML did not load.
    QQuickWindow *window = nullptr;
    // The item named "routedPages". currentPage() and depth() read it directly, so they need a
    // window that has loaded.
    QQuickItem *stack = nullptr;

    TechnicianHomeView(technician_home_testing::TechnicianHomeWorld &world, QSize size)
        : router(std::make_unique<RouterController>(*world.container, world.localizer)),
          home(std::make_unique<TechnicianHomeViewModel>(*world.container, world.localizer,
                                                         technicianSectionMounts())),
          engine(std::make_unique<QQmlApplicationEngine>())
    {
        // Attached before the QML loads, so the key already leads to this messenger while the
        // window's first bindings run.
        appScaffoldMessengerKey().attach(&messenger);
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Has to come before loadData(): homeModel, controller and messenger are required
        // properties, and the root object is not created when one is unset. The engine receives
        // bare pointers and the view keeps the ownership.
        engine->setInitialProperties({
            {QStringLiteral("homeModel"), QVariant::fromValue(home.get())},
            {QStringLiteral("controller"), QVariant::fromValue(router.get())},
            {QStringLiteral("messenger"), QVariant::fromValue(&messenger)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        // Loads at once from memory. An error in the QML leaves rootObjects() empty, and then
        // window and stack stay null.
        engine->loadData(kTechnicianHomeWindow);
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
            stack = render_support::findItem(window, QStringLiteral("routedPages"));
        }
    }
    ~TechnicianHomeView()
    {
        // The window goes before the models it shows.
        engine.reset();
        // Detaches only its own messenger: if another one has been attached since, the key keeps
        // that one.
        if (appScaffoldMessengerKey().currentState() == &messenger) {
            appScaffoldMessengerKey().attach(nullptr);
        }
    }

    // Waits until the window shows the home with its first section's page.
    bool waitForHome() const
    {
        // The order matters: a null window ends the chain before anything reads stack. After
        // exposure it polls for up to 5 seconds until section 0 has its page and the routed pages
        // are no longer busy.
        return window && QTest::qWaitForWindowExposed(window) &&
               QTest::qWaitFor([&] { return section(0) != nullptr && !stack->property("busy").toBool(); }, 5000);
    }
    QQuickItem *currentPage() const { return stack->property("currentItem").value<QQuickItem *>(); }
    int depth() const { return stack->property("depth").toInt(); }
    // The page of the section at `index`, once loaded.
    QQuickItem *section(int index) const
    {
        // Goes in two steps because the host can exist before its page does: index 1 looks for
        // "technicianSection1" and then reads that host's item. The result is null if either is
        // not there yet.
        QQuickItem *host = render_support::findItem(window, QStringLiteral("technicianSection%1").arg(index));
        return host ? host->property("item").value<QQuickItem *>() : nullptr;
    }
    QQuickItem *in(int sectionIndex, const QString &name) const
    {
        // Searches below one section's page only, so an equal object name in another section is
        // not picked up.
        return render_support::findItem(section(sectionIndex), name);
    }
    QQuickItem *navEntry(int index) const
    {
        return render_support::item(window, QStringLiteral("bottomEntry%1").arg(index));
    }
    TechnicianCalendarViewModel *calendar() const
    {
        // The calendar is section 1. The result is null until that page is loaded, so a test has
        // to bring the section up first.
        QQuickItem *page = section(1);
        return page ? page->property("viewModel").value<TechnicianCalendarViewModel *>() : nullptr;
    }
    // The day sheet of the calendar (a popup).
    QObject *daySheet() const
    {
        // A popup is a QObject and not a visual item, so it is looked up in the page's object tree
        // instead of among its child items.
        QQuickItem *page = section(1);
        return page ? page->findChild<QObject *>(QStringLiteral("daySheet")) : nullptr;
    }
    static QQuickItem *popupItem(QObject *popup)
    {
        // Climbs from the popup's content to the enclosing item of Qt's internal class
        // QQuickPopupItem, which holds the background as well as the content. A null popup, or
        // content outside such an item, gives null.
        QQuickItem *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
        while (content && !content->inherits("QQuickPopupItem")) {
            content = content->parentItem();
        }
        return content;
    }
    // "opened" turns true only when the enter transition has ended, whereas "visible" is already
    // true while it runs.
    static bool isOpen(QObject *popup) { return popup && popup->property("opened").toBool(); }
};
