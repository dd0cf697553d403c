// The filled navy upload button of the upload dialogs: an icon and its text,
// or a small progress circle and `busyText` while `busy`, when it is
// disabled.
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
    property string busyText: text

    highlighted: true
    enabled: !busy
    Material.background: AppTheme.navy
    contentItem: RowLayout {
        spacing: 8
        BusyIndicator {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            visible: root.busy
            running: visible
            padding: 0
            Material.accent: "white"
        }
        AppIcon {
            visible: !root.busy
            name: root.iconName
            size: 18
            color: "white"
        }
        Label {
            objectName: "uploadButtonText"
            text: root.busy ? root.busyText : root.text
            font: AppTheme.labelLarge
            color: "white"
        }
    }
}
