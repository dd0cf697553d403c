// The operator's row of one installer release, in a card: the platform icon
// in a tinted circle; the platform and version; the file name and upload
// date, the note on a line of its own; the live status line; the delete
// button at the right. Given one row of ReleaseTilesViewModel.releases.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

PremiumCard {
    id: root

    required property ReleaseTilesViewModel viewModel
    required property var release

    implicitHeight: row.implicitHeight + 2 * padding

    RowLayout {
        id: row
        width: parent.width
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: AppTheme.withOpacity(AppTheme.navy, 0.08)
            AppIcon {
                anchors.centerIn: parent
                name: root.release.icon
                size: 22
                color: AppTheme.navy
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: root.release.title
                wrapMode: Text.WordWrap
                font: AppTheme.titleSmall
                color: AppTheme.onSurface
            }
            Label {
                Layout.fillWidth: true
                text: root.release.detail
                wrapMode: Text.Wrap
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: root.release.note
                wrapMode: Text.WordWrap
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
            }
            UploadStatusLine {
                Layout.fillWidth: true
                Layout.topMargin: 4
                release: root.release
            }
        }
        ToolButton {
            objectName: "releaseDelete_" + root.release.id
            Layout.alignment: Qt.AlignTop
            onClicked: root.viewModel.requestDelete(root.release.id)
            ToolTip.visible: hovered
            ToolTip.text: root.viewModel.tr.releasesDeleteVersion
            contentItem: AppIcon {
                name: "delete_outline"
                size: 22
                color: AppTheme.error
            }
        }
    }
}
