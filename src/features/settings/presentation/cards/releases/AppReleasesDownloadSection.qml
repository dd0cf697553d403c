// The installers published by the operator, for download: a card with its
// title and introduction, then a progress ring while the list loads, the
// error, releasesNone, or one row per release whose file is in the cloud.
// Layout only: the list and the download are the view model's.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

PremiumCard {
    id: root

    required property AppReleasesDownloadSectionViewModel viewModel
    readonly property var tr: viewModel.tr

    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 10

        SettingsCardHeader {
            Layout.fillWidth: true
            icon: "system_update_alt"
            title: root.tr.releasesTitle
        }
        Label {
            Layout.fillWidth: true
            text: root.tr.releasesIntro
            wrapMode: Text.WordWrap
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
        }

        BusyIndicator {
            objectName: "releasesLoading"
            Layout.alignment: Qt.AlignHCenter
            visible: root.viewModel.loading
            running: visible
        }
        Label {
            objectName: "releasesError"
            Layout.fillWidth: true
            visible: text !== ""
            text: root.viewModel.errorText
            wrapMode: Text.WordWrap
            color: AppTheme.error
        }
        Label {
            objectName: "releasesNone"
            Layout.fillWidth: true
            visible: !root.viewModel.loading && root.viewModel.errorText === "" && root.viewModel.releases.count === 0
            text: root.tr.releasesNone
            wrapMode: Text.WordWrap
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
        }

        Repeater {
            model: root.viewModel.releases
            RowLayout {
                id: row
                required property var model
                objectName: "release_" + model.id
                Layout.fillWidth: true
                spacing: 12

                Rectangle {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    radius: 20
                    color: AppTheme.withOpacity(AppTheme.navy, 0.08)
                    AppIcon {
                        anchors.centerIn: parent
                        name: row.model.icon
                        size: 22
                        color: AppTheme.navy
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: row.model.title
                        wrapMode: Text.WordWrap
                        font: AppTheme.titleSmall
                        color: AppTheme.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.model.subtitle
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font: AppTheme.bodySmall
                        color: AppTheme.onSurfaceVariant
                    }
                }
                SettingsFilledButton {
                    objectName: "releaseDownload_" + row.model.id
                    iconName: "download"
                    text: root.tr.releasesDownload
                    onClicked: root.viewModel.download(row.model.remotePath)
                }
            }
        }
    }
}
