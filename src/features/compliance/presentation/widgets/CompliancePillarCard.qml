// One pillar of the compliance page: a navy box with a thin blue border
// holding the icon in teal on a small teal square, the title in bold light
// text and the description in muted blue-grey.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Rectangle {
    id: root

    property string icon
    property string title
    property string description

    implicitHeight: content.implicitHeight + 40
    radius: 16
    color: AppTheme.navy
    border.width: 1
    border.color: "#2C4A86"

    ColumnLayout {
        id: content
        x: 20
        y: 20
        width: root.width - 40
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 10
            color: AppTheme.withOpacity(AppTheme.teal, 0.14)
            AppIcon {
                anchors.centerIn: parent
                name: root.icon
                size: 22
                color: AppTheme.teal
            }
        }
        Label {
            objectName: "pillarTitle"
            Layout.fillWidth: true
            text: root.title
            font.pixelSize: 17
            font.bold: true
            color: AppTheme.lightOnDark
            wrapMode: Text.WordWrap
        }
        Label {
            objectName: "pillarDescription"
            Layout.fillWidth: true
            text: root.description
            font: AppTheme.bodyMedium
            color: AppTheme.mutedOnDark
            wrapMode: Text.WordWrap
        }
    }
}
