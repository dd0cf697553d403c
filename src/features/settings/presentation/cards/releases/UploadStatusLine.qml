// The status line of an operator's release row: an icon and a text in the
// state's colour, with a thin bar below while the file waits or is sent.
// Given one row of ReleaseTilesViewModel.releases.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

ColumnLayout {
    id: root

    required property var release

    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        AppIcon {
            Layout.alignment: Qt.AlignTop
            name: root.release.statusIcon
            size: 18
            color: root.release.statusColor
        }
        Label {
            objectName: "statusText"
            Layout.fillWidth: true
            text: root.release.statusText
            wrapMode: Text.WordWrap
            font: AppTheme.bodySmall
            color: root.release.statusColor
        }
    }
    ProgressBar {
        objectName: "statusBar"
        Layout.fillWidth: true
        visible: root.release.barShown
        indeterminate: root.release.barIndeterminate
        value: root.release.barValue
        Material.accent: root.release.statusColor
    }
}
