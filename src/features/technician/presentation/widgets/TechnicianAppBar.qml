// The top bar of the technician's screens, 78 high on the dark diagonal
// gradient: the product logo (size 28, mark beside the wordmark, white)
// centred in a 56-high toolbar, the screen's own actions at the right
// followed by the sign-out button, and under the toolbar a 22-high strip
// with the screen's title in small light text.
//
//   TechnicianAppBar {
//       controller: root.controller          // the RouterController of the page
//       title: root.controller.tr.interventionReportTitle
//       actions: [ ToolButton { ... } ]      // optional, shown in this order
//   }
//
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
