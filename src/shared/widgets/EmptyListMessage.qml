// A list's empty state: a large icon over one centred line of text.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme

ColumnLayout {
    id: root

    property string icon
    property string text
    property real iconSize: 64

    spacing: 12

    AppIcon {
        Layout.preferredWidth: root.iconSize
        Layout.preferredHeight: root.iconSize
        Layout.alignment: Qt.AlignHCenter
        name: root.icon
        size: root.iconSize
        color: AppTheme.outline
    }
    Label {
        objectName: "emptyListText"
        Layout.fillWidth: true
        text: root.text
        font: AppTheme.bodyLarge
        color: AppTheme.onSurfaceVariant
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
}
