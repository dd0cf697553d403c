// A filled navy button with white text that shows a small spinner in place
// of its text while busy, and is disabled (grey) then.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantoro.Theme
import Vantoro.Widgets

Button {
    id: root

    property bool busy: false
    // An icon of the icon font before the text, when given.
    property string iconName

    enabled: !busy
    Material.background: AppTheme.navy
    Material.elevation: 0

    contentItem: Item {
        implicitWidth: face.implicitWidth
        implicitHeight: face.implicitHeight
        Row {
            id: face
            anchors.centerIn: parent
            spacing: 6
            opacity: root.busy ? 0 : 1
            AppIcon {
                visible: root.iconName.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconName
                size: 18
                color: label.color
            }
            Label {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                font: root.font
                // Disabled, the button is grey: its text dark.
                color: root.enabled ? "white" : Qt.rgba(0, 0, 0, 0.38)
            }
        }
        BusyIndicator {
            objectName: root.objectName + "Spinner"
            anchors.centerIn: parent
            width: 22
            height: 22
            running: root.busy
            visible: root.busy
            Material.accent: AppTheme.navy
        }
    }
}
