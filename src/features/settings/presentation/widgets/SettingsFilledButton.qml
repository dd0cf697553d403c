// A filled navy button of the settings cards with an icon before its text.
// While busy it is disabled and shows a small spinner and busyText instead.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Button {
    id: root

    property string iconName
    property bool busy: false
    property string busyText

    enabled: !busy
    Material.elevation: 0
    leftPadding: 18
    rightPadding: 18
    implicitHeight: 44
    background: Rectangle {
        radius: AppTheme.buttonRadius
        color: root.down ? Qt.darker(AppTheme.navy, 1.2) : AppTheme.navy
        opacity: root.enabled || root.busy ? 1 : 0.5
    }
    contentItem: RowLayout {
        spacing: 8
        BusyIndicator {
            objectName: root.objectName !== "" ? root.objectName + "Busy" : ""
            visible: root.busy
            running: visible
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            padding: 0
            Material.accent: "white"
        }
        AppIcon {
            visible: !root.busy && root.iconName !== ""
            name: root.iconName
            size: 20
            color: "white"
        }
        Label {
            objectName: root.objectName !== "" ? root.objectName + "Label" : ""
            Layout.fillWidth: true
            text: root.busy ? root.busyText : root.text
            elide: Text.ElideRight
            font: AppTheme.labelLarge
            color: "white"
        }
    }
}
