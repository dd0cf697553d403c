// The minimal frame of a route whose page is not built yet: the title of its
// area and, for a signed-in role, the sign-out action.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Router

Page {
    id: root

    // A page as RouterController describes it.
    property var page: ({})
    property RouterController controller

    objectName: "routePage:" + (page.path ?? "")

    header: ToolBar {
        RowLayout {
            anchors.fill: parent

            Label {
                objectName: "frameTitle"
                Layout.fillWidth: true
                leftPadding: 16
                text: root.controller && root.page.titleKey ? root.controller.tr[root.page.titleKey] : ""
                elide: Label.ElideRight
                font.bold: true
            }

            ToolButton {
                objectName: "signOutButton"
                visible: root.page.signOut === true
                text: root.controller ? root.controller.tr.commonSignOut : ""
                onClicked: root.controller.signOut()
            }
        }
    }
}
