// The pill at the head of the compliance page: a cloud icon and the text
// naming the certified hosting platform, in teal on a faint teal ground.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Rectangle {
    id: root

    property string text

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 14
    radius: height / 2
    color: AppTheme.withOpacity(AppTheme.teal, 0.10)
    border.width: 1
    border.color: AppTheme.withOpacity(AppTheme.teal, 0.45)

    RowLayout {
        id: row
        x: 14
        y: 7
        width: root.width - 28
        spacing: 8
        AppIcon {
            Layout.alignment: Qt.AlignVCenter
            name: "cloud_done"
            size: 18
            color: AppTheme.teal
        }
        Label {
            objectName: "badgeText"
            Layout.fillWidth: true
            text: root.text
            font: AppTheme.labelLarge
            color: AppTheme.teal
            wrapMode: Text.WordWrap
        }
    }
}
