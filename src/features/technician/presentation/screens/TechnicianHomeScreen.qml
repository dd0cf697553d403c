// The technician's home, the page of "/technician": the pages of all shown
// sections at once in a stack, of which only the selected one is visible
// (the others stay mounted, keep their scroll position and keep following
// their lists), over the 64-high bottom navigation bar on the dark gradient
// with the orange indicator on the selected section. Once the home is shown
// it runs its start-up sequence, which may cover the home with the
// permission wizard until the wizard closes.
//
//   TechnicianHomeScreen {
//       viewModel: app.createTechnicianHomeViewModel(page)   // TechnicianHomeViewModel
//       controller: page.controller                          // RouterController
//   }
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Router
import Vantoro.Technician

Item {
    id: root

    required property TechnicianHomeViewModel viewModel
    property RouterController controller

    objectName: "technicianHome"

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    StackLayout {
        id: sections
        objectName: "technicianSections"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bar.top
        currentIndex: root.viewModel.selectedIndex

        // One page per shown section, each with its own view model, owned
        // by its host.
        Repeater {
            model: root.viewModel.sectionCount

            Loader {
                id: host

                required property int index
                property QtObject sectionModel: null

                objectName: "technicianSection" + index

                Component.onCompleted: {
                    host.sectionModel = root.viewModel.createSectionViewModel(host.index, host);
                    host.setSource(Qt.resolvedUrl(root.viewModel.sectionPage(host.index)),
                                   { viewModel: host.sectionModel });
                }
                // The router, for the pages that take it.
                onLoaded: {
                    if ("controller" in host.item)
                        host.item.controller = Qt.binding(() => root.controller);
                }
            }
        }
    }

    PremiumBottomNavBar {
        id: bar
        objectName: "technicianNavBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: implicitHeight
        destinations: root.viewModel.destinations
        selectedIndex: root.viewModel.selectedIndex
        pinned: root.viewModel.pinnedDestinations
        moreText: root.viewModel.moreText
        onSelected: index => root.viewModel.select(index)
    }

    // The permission wizard, over the whole home while it is offered.
    Loader {
        id: wizardHost
        objectName: "permissionsWizardHost"
        anchors.fill: parent
        z: 10
        onLoaded: item.forceActiveFocus()
    }
    Connections {
        target: root.viewModel
        function onPermissionsWizardChanged() {
            const wizard = root.viewModel.permissionsWizard;
            if (wizard)
                wizardHost.setSource(Qt.resolvedUrl("TechnicianPermissionsWizard.qml"), { viewModel: wizard });
            else
                wizardHost.source = "";
        }
    }

    // The start-up sequence, once, when the event loop comes back after the
    // home's first frame was asked for; nothing runs if the home is gone by
    // then.
    Timer {
        interval: 0
        running: true
        onTriggered: root.viewModel.startUp()
    }
}
