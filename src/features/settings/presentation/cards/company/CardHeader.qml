// The title of a company settings card with its optional icon on a lightly
// tinted rounded square, and the grey introduction under it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

ColumnLayout {
    id: root

    property string title
    property string intro
    property string iconName
    property color tone: AppTheme.navy
    property bool tinted: true

    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Rectangle {
            visible: root.iconName !== ""
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 10
            color: root.tinted ? AppTheme.withOpacity(root.tone, 0.10) : "transparent"
            AppIcon {
                anchors.centerIn: parent
                name: root.iconName
                size: 22
                color: root.tone
            }
        }
        Label {
            Layout.fillWidth: true
            text: root.title
            font: AppTheme.titleMedium
            color: root.tone
            wrapMode: Text.WordWrap
        }
    }
    Label {
        visible: root.intro !== ""
        Layout.fillWidth: true
        text: root.intro
        font: AppTheme.bodyMedium
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.WordWrap
    }
}
