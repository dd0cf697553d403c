// The head of a settings card: its icon on a lightly tinted rounded square
// and its title beside it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme

RowLayout {
    id: root

    property string icon
    property string title
    property color tint: AppTheme.navy

    spacing: 12

    Rectangle {
        Layout.preferredWidth: 40
        Layout.preferredHeight: 40
        Layout.alignment: Qt.AlignTop
        radius: 10
        color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.10)
        AppIcon {
            anchors.centerIn: parent
            name: root.icon
            size: 22
            color: root.tint
        }
    }
    Label {
        Layout.fillWidth: true
        // At least as tall as the icon, the title in its middle.
        Layout.minimumHeight: 40
        Layout.fillHeight: true
        verticalAlignment: Text.AlignVCenter
        text: root.title
        font: AppTheme.titleMedium
        color: AppTheme.onSurface
        wrapMode: Text.WordWrap
    }
}
