// The head of a settings card: an icon in a tinted rounded square, the
// title in bold and, in grey below it, the card's explanation.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

RowLayout {
    id: root

    property string icon
    property string title
    property string subtitle

    spacing: 12

    Rectangle {
        Layout.alignment: Qt.AlignTop
        Layout.preferredWidth: 40
        Layout.preferredHeight: 40
        radius: 10
        color: AppTheme.withOpacity(AppTheme.navy, 0.08)
        AppIcon {
            anchors.centerIn: parent
            name: root.icon
            size: 22
            color: AppTheme.navy
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            Layout.fillWidth: true
            text: root.title
            wrapMode: Text.WordWrap
            font: AppTheme.titleMedium
            color: AppTheme.navy
        }
        Label {
            Layout.fillWidth: true
            visible: root.subtitle !== ""
            text: root.subtitle
            wrapMode: Text.WordWrap
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
        }
    }
}
