// The campaign pages in a window as the program routes them: a
// RouterController over the world's container with the campaigns list on
// "/technician" (standing in for the home, whose own tests show the
// section) and the tracker and larvicide pages on their routes, each with
// the view model the program would make; snack bars go to one messenger
// whose texts the test reads, and the recorder's route-saved snack bar is
// wired as the program wires it.
#pragma once

#include "campaign_screens_world.h"

#include "core/router/router_controller.h"
#include "features/campaigns/presentation/screens/campaign_screen_support.h"
#include "features/campaigns/presentation/screens/technician_adulticide_tracker_view_model.h"
#include "features/campaigns/presentation/screens/technician_campaigns_view_model.h"
#include "features/campaigns/presentation/screens/technician_larvicide_view_model.h"
#include "shared/widgets/scaffold_messenger.h"

#include "support/render_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_CampaignsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TechnicianPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)

// Makes the pages' view models, as VantoroApp does.
class CampaignPageFactory : public QObject {
    Q_OBJECT

public:
    // Keeps references only, so the container and the localizer must outlive the factory and the
    // view models it makes.
    CampaignPageFactory(ProviderContainer &container, Localizer &localizer)
        : m_container(container), m_localizer(localizer)
    {
    }

    // Called from QML while the page item is being built. The item goes along as the last
    // constructor argument, which ties the view model to its page.
    Q_INVOKABLE QObject *campaigns(QObject *page)
    {
        return new TechnicianCampaignsViewModel(m_container, m_localizer, page);
    }
    Q_INVOKABLE QObject *tracker(QObject *page, const QString &id)
    {
        // The id comes from the route as text. toLongLong gives 0 for text that is not a number,
        // so a malformed route asks for campaign 0 instead of failing here.
        return new TechnicianAdulticideTrackerViewModel(m_container, m_localizer, id.toLongLong(), page);
    }
    Q_INVOKABLE QObject *larvicide(QObject *page, const QString &id)
    {
        return new TechnicianLarvicideViewModel(m_container, m_localizer, id.toLongLong(), page);
    }

private:
    ProviderContainer &m_container;
    Localizer &m_localizer;
};

// The three required properties must be supplied as initial properties, or the window is not
// created. Width and height are not set here because they come the same way. The ":id" part of a
// route is read back as page.id and ends up in the page's objectName, by which the tests tell one
// campaign's page from another's.
inline const char *const kCampaignPagesWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Router
import Vantoro.Widgets
import Vantoro.Campaigns

ApplicationWindow {
    id: window
    required property QtObject factory
    required property RouterController controller
    required property ScaffoldMessenger messenger
    visible: true
    color: AppTheme.pageBackground

    RoutedPages {
        objectName: "routedPages"
        anchors.fill: parent
        controller: window.controller
        pages: ({ "/technician": listPage, "/technician/adulticide/:id": trackerPage,
                  "/technician/larvicide/:id": larvicidePage })
    }

    Component {
        id: listPage
        Item {
            id: listItem
            property var page
            property RouterController controller
            objectName: "listPage"
            TechnicianCampaignsScreen {
                anchors.fill: parent
                viewModel: window.factory.campaigns(listItem)
                controller: listItem.controller
            }
        }
    }
    Component {
        id: trackerPage
        Item {
            id: trackerItem
            property var page
            property RouterController controller
            objectName: "trackerPage:" + page.id
            TechnicianAdulticideTrackerScreen {
                anchors.fill: parent
                viewModel: window.factory.tracker(trackerItem, trackerItem.page.id)
                controller: trackerItem.controller
            }
        }
    }
    Component {
        id: larvicidePage
        Item {
            id: larvicideItem
            property var page
            property RouterController controller
            objectName: "larvicidePage:" + page.id
            TechnicianLarvicideScreen {
                anchors.fill: parent
                viewModel: window.factory.larvicide(larvicideItem, larvicideItem.page.id)
                controller: larvicideItem.controller
            }
        }
    }
}
)";

// Holds everything the QML window refers to. Since the engine is declared after the router, the
// factory and the messenger, it is also built after them.
struct CampaignPagesView {
    std::unique_ptr<RouterController> router;
    CampaignPageFactory factory;
    ScaffoldMessenger messenger;
    // The context object of the snack bar connection: the connection ends when this object is
    // destroyed.
    QObject snackOwner;
    QStringList snackBars;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Both pointers stay null if the QML does not load. They belong to the engine's object tree
    // and are not deleted here.
    QQuickWindow *window = nullptr;
    QQuickItem *stack = nullptr;

    // The messenger is attached and connected before the QML loads, so a snack bar requested while
    // the first page is being built is recorded too.
    CampaignPagesView(campaign_screens_testing::CampaignScreensWorld &world, QSize size)
        : router(std::make_unique<RouterController>(*world.container, world.localizer)),
          factory(*world.container, world.localizer), engine(std::make_unique<QQmlApplicationEngine>())
    {
        appScaffoldMessengerKey().attach(&messenger);
        QObject::connect(&messenger, &ScaffoldMessenger::snackBarRequested, &snackOwner,
                         [this](const QString &text) { snackBars.append(text); });
        campaign_screens::showRouteSavedSnackBars(*world.container, world.localizer, &messenger, &snackOwner);
        // The QML modules are linked in statically by the plugin imports above; their files are
        // found under the resource root.
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Must come before loadData, because the root object's required properties are filled as
        // it is created. The factory is cast to QObject to match the QtObject type of its
        // property.
        engine->setInitialProperties({
            {QStringLiteral("factory"), QVariant::fromValue(static_cast<QObject *>(&factory))},
            {QStringLiteral("controller"), QVariant::fromValue(router.get())},
            {QStringLiteral("messenger"), QVariant::fromValue(&messenger)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        // Loading from memory creates the root object before the call returns, so the result can
        // be read at once.
        engine->loadData(kCampaignPagesWindow);
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
            stack = render_support::findItem(window, QStringLiteral("routedPages"));
        }
    }
    ~CampaignPagesView()
    {
        // The engine goes first, while the router, the factory and the messenger that its pages
        // use are still alive.
        engine.reset();
        // The key is shared by the whole program. If another view has attached its own messenger
        // in the meantime, that one must stay.
        if (appScaffoldMessengerKey().currentState() == &messenger) {
            appScaffoldMessengerKey().attach(nullptr);
        }
    }

    // Reads `stack` without a null check, so it is only for use once the window has loaded; a
    // successful open() guarantees that.
    QQuickItem *currentPage() const { return stack->property("currentItem").value<QQuickItem *>(); }
    int depth() const { return stack->property("depth").toInt(); }
    // Goes to `location` and waits until its page shows and stands still.
    bool open(const QString &location, const QString &pageName, bool push = false)
    {
        // The null check comes first and covers a failed load: the function returns before
        // anything touches `stack`.
        if (!window || !QTest::qWaitForWindowExposed(window)) {
            return false;
        }
        push ? router->push(location) : router->go(location);
        return waitForPage(pageName);
    }
    bool waitForPage(const QString &pageName) const
    {
        // Polls for up to 5 seconds while the event loop runs, so page creation and transitions
        // can proceed.
        return QTest::qWaitFor(
            [&] {
                // There may be no page yet, the old page may still be the current one, or the
                // right page may still be sliding in while the stack is busy. All three must be
                // over before a test measures or clicks.
                QQuickItem *page = currentPage();
                return page && page->objectName() == pageName && !stack->property("busy").toBool();
            },
            5000);
    }
    // Searches only below the current page, so an item of the same name on a page further down the
    // stack is not found by mistake.
    QQuickItem *item(const QString &name) const { return render_support::findItem(currentPage(), name); }
    template <typename T> T *viewModelOf(const QString &screenName) const
    {
        // Gives null when the screen is not on the current page, and also when its view model is
        // not of type T, since the variant conversion checks the object's type.
        QQuickItem *screen = item(screenName);
        return screen ? screen->property("viewModel").value<T *>() : nullptr;
    }
};
