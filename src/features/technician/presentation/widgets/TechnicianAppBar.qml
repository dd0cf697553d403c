// The top bar of the technician's screens, 78 high on the dark diagonal
// gradient: the product logo (size 28, mark beside the wordmark, white)
// centred in a 56-high toolbar, the back arrow at the left on a page above
// the home, the screen's own actions at the right followed by the sign-out
// button, and under the toolbar a 22-high strip with the screen's title in
// small light text.
//
//   TechnicianAppBar {
//       controller: root.controller          // the RouterController of the page
//       title: root.controller.tr.interventionReportTitle
//       backArrow: true                      // a page above the home
//       actions: [ ToolButton { ... } ]      // optional, shown in this order
//   }
//
// The back arrow takes the router's way back (RouterController.back).
// Sign-out calls performLogout (RouterController.signOut) and goes to "/",
// the login page.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Router

Item {
    id: root

    required property string title
    property RouterController controller
    // Extra action controls of the screen, before the sign-out button.
    property list<Item> actions
    // The page stands above the home: the arrow shows while the router has
    // a way back.
    property bool backArrow: false

    readonly property real toolbarHeight: 56
    readonly property real titleStripHeight: 22

    implicitHeight: toolbarHeight + titleStripHeight
    implicitWidth: 360

    function signOut() {
        root.controller.signOut();
        root.controller.go("/");
    }

    DarkGradient {
        anchors.fill: parent
    }

    Item {
        id: toolbar
        width: parent.width
        height: root.toolbarHeight

        ToolButton {
            id: backButton
            objectName: "appBarBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: root.backArrow && root.controller !== null && root.controller.canGoBack
            contentItem: AppIcon {
                name: "arrow_back"
                size: 24
                color: "white"
            }
            ToolTip.visible: hovered
            ToolTip.text: root.controller ? root.controller.tr.commonBack : ""
            ToolTip.delay: 500
            Accessible.name: root.controller ? root.controller.tr.commonBack : ""
            onClicked: {
                // The focus leaves the page's field first, which saves it.
                backButton.forceActiveFocus();
                root.controller.back();
            }
        }

        VantoroLogoWidget {
            objectName: "appBarLogo"
            anchors.centerIn: parent
            size: 28
            stacked: false
            textColor: "white"
        }

        Row {
            objectName: "appBarActions"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            Row {
                id: callerActions
                objectName: "appBarCallerActions"
                anchors.verticalCenter: parent.verticalCenter
                children: root.actions
            }

            ToolButton {
                objectName: "appBarSignOut"
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon {
                    name: "logout"
                    size: 22
                    color: "white"
                }
                ToolTip.visible: hovered
                ToolTip.text: root.controller ? root.controller.tr.commonSignOut : ""
                ToolTip.delay: 500
                onClicked: root.signOut()
            }
        }
    }

    Label {
        objectName: "appBarTitle"
        anchors.top: toolbar.bottom
        x: 16
        width: parent.width - 32
        height: root.titleStripHeight
        verticalAlignment: Text.AlignVCenter
        text: root.title
        elide: Text.ElideRight
        font.pixelSize: 12
        font.weight: Font.Medium
        color: AppTheme.lightOnDark
    }
}
