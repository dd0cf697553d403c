// The version card of every role's settings page: the program's name and
// version label with its copy button, the self-updater's offer (or that the
// program is up to date) and the button of the licence page. Layout only:
// the texts and actions are AppVersionCardViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

PremiumCard {
    id: root

    required property AppVersionCardViewModel viewModel
    readonly property var tr: viewModel.tr

    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 10
                color: AppTheme.withOpacity(AppTheme.navy, 0.08)
                AppIcon {
                    anchors.centerIn: parent
                    name: "info"
                    size: 22
                    color: AppTheme.navy
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: root.viewModel.productName
                    font: AppTheme.titleMedium
                    color: AppTheme.navy
                }
                Label {
                    objectName: "versionText"
                    Layout.fillWidth: true
                    text: root.viewModel.versionText
                    wrapMode: Text.WordWrap
                    font: AppTheme.bodyMedium
                    color: AppTheme.onSurfaceVariant
                }
            }
            ToolButton {
                objectName: "versionCopy"
                onClicked: root.viewModel.copyVersion()
                ToolTip.visible: hovered
                ToolTip.text: root.tr.versionCopyTooltip
                contentItem: AppIcon {
                    name: "content_copy"
                    size: 22
                    color: AppTheme.navy
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            AppIcon {
                visible: root.viewModel.updateOffered
                name: "system_update"
                size: 22
                color: AppTheme.accentOrange
            }
            Label {
                objectName: "updateText"
                Layout.fillWidth: true
                text: root.viewModel.updateText
                wrapMode: Text.WordWrap
                font: AppTheme.bodyMedium
                color: AppTheme.onSurface
            }
            Button {
                objectName: "updateInstall"
                visible: root.viewModel.updateOffered
                enabled: root.viewModel.installEnabled
                text: root.tr.updateInstall
                flat: false
                highlighted: false
                Material.elevation: 0
                Material.background: AppTheme.secondaryContainer
                Material.foreground: AppTheme.onSecondaryContainer
                font.capitalization: Font.MixedCase
                onClicked: root.viewModel.install()
            }
        }

        Button {
            id: licensesButton
            objectName: "versionLicenses"
            Layout.maximumWidth: column.width
            flat: true
            Material.foreground: AppTheme.navy
            onClicked: {
                root.viewModel.loadNotices();
                licensePage.open();
            }
            contentItem: RowLayout {
                spacing: 8
                AppIcon {
                    name: "description"
                    size: 20
                    color: AppTheme.navy
                }
                Label {
                    Layout.fillWidth: true
                    text: root.tr.versionThirdPartyLicenses
                    elide: Text.ElideRight
                    font: AppTheme.labelLarge
                    color: AppTheme.navy
                }
            }
        }
    }

    LicensePage {
        id: licensePage
        viewModel: root.viewModel
    }
}
