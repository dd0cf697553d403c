// The routed application: the page the router shows, with the deletion
// banner standing above it while the company is read-only (the banner takes
// the top of the window), all inside the update overlay. Every route's page
// is mounted from the route table (app_pages.cpp) through the application.
// Taps on the window are logged from here on.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.App
import Vantoro.Router
import Vantoro.Theme
import Vantoro.Tour
import Vantoro.Update
import Vantoro.Widgets

Item {
    id: root

    required property VantoroApp app
    // The pages' files load in the background (beneath the splash, so that
    // it answers a click or a key meanwhile); otherwise each page is made at
    // once.
    property bool asynchronousPages: false
    // The pages are made over several frames (beneath the splash, so that it
    // answers a click or a key meanwhile); otherwise each at once.
    property bool incubatePages: false

    AppUpdateOverlay {
        anchors.fill: parent
        viewModel: root.app.updateViewModel

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Rectangle {
                objectName: "deletionBanner"
                visible: root.app.readOnly
                Layout.fillWidth: true
                implicitHeight: bannerRow.implicitHeight + 20
                // Dark orange on light amber.
                color: "#FFF8E1"

                RowLayout {
                    id: bannerRow

                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 10

                    AppIcon {
                        name: "lock_clock"
                        size: 20
                        color: "#E65100"
                        Layout.alignment: Qt.AlignVCenter
                    }

                    Label {
                        objectName: "deletionBannerText"
                        text: root.app.deletionBannerText
                        color: "#E65100"
                        font: AppTheme.fontOfSize(12.5, Font.DemiBold)
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                    }
                }
            }

            RoutedPages {
                objectName: "routedPages"
                Layout.fillWidth: true
                Layout.fillHeight: true
                controller: root.app.router
                pages: {
                    const pages = {};
                    for (const pattern of root.app.routePatterns)
                        pages[pattern] = routePage;
                    return pages;
                }
            }
        }
    }

    // The guided tour, above every page, dialog and the update panel while
    // it runs.
    TourOverlay {
        objectName: "tourOverlay"
        anchors.fill: parent
        viewModel: root.app.tourOverlayViewModel
    }

    // The page of a route, with the properties RoutedPages gives: the page
    // the route table names, filling it, with the view model the table makes.
    Component {
        id: routePage

        Item {
            id: routeItem

            property var page
            property RouterController controller
            property Item screen: null
            // The page's own stack, where it has one.
            readonly property StackView innerStack: routeItem.screen && routeItem.screen.innerStack
                                                    ? routeItem.screen.innerStack : null
            // The page's file while it loads in the background.
            property var loading: null
            // The page while it is made over several frames.
            property var making: null

            function show(component, properties) {
                if (component.status === Component.Loading)
                    return;
                routeItem.loading = null;
                if (component.status !== Component.Ready) {
                    console.warn(component.errorString());
                    return;
                }
                if (root.incubatePages) {
                    // Made over several frames; the route's item holds the
                    // page once it is complete.
                    const incubator = component.incubateObject(routeItem, properties, Qt.Asynchronous);
                    // A route left before its page is complete (a restored
                    // session leaving the login page) drops the page.
                    const making = { gone: false };
                    routeItem.making = making;
                    const place = () => {
                        if (incubator.status !== Component.Ready)
                            return;
                        if (making.gone) {
                            incubator.object.destroy();
                            return;
                        }
                        routeItem.making = null;
                        incubator.object.anchors.fill = routeItem;
                        routeItem.screen = incubator.object;
                    };
                    if (incubator.status === Component.Loading)
                        incubator.onStatusChanged = place;
                    else
                        place();
                    return;
                }
                const screen = component.createObject(routeItem, properties);
                screen.anchors.fill = routeItem;
                routeItem.screen = screen;
            }

            Component.onCompleted: {
                const mount = root.app.mountPage(routeItem, routeItem.page);
                if (!mount.url)
                    return;
                const properties = { viewModel: mount.viewModel };
                if (mount.takesController)
                    properties.controller = routeItem.controller;
                const component = Qt.createComponent(
                    mount.url, root.asynchronousPages ? Component.Asynchronous : Component.PreferSynchronous);
                if (component.status === Component.Loading) {
                    const loaded = () => routeItem.show(component, properties);
                    routeItem.loading = { component: component, loaded: loaded };
                    component.statusChanged.connect(loaded);
                } else {
                    routeItem.show(component, properties);
                }
            }
            Component.onDestruction: {
                if (routeItem.loading)
                    routeItem.loading.component.statusChanged.disconnect(routeItem.loading.loaded);
                if (routeItem.making)
                    routeItem.making.gone = true;
            }
        }
    }

    Component.onCompleted: root.app.attachWindow(root.Window.window)
}
