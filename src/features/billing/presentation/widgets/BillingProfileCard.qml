// The billing profile card of the office settings: the title with a navy
// receipt icon when the profile is complete, else an orange error icon; a
// thin progress bar while it loads, then one line of state; and the edit
// button, enabled once the profile has loaded. Layout only: every decision
// is the BillingProfileCardModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Billing

PremiumCard {
    id: root

    required property BillingProfileCardModel viewModel
    property var texts

    objectName: "billingProfileCard"

    ColumnLayout {
        width: root.width - 2 * (root.padding + root.margin)
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppIcon {
                objectName: "billingProfileIcon"
                name: root.viewModel.complete ? "receipt_long" : "error"
                size: 22
                color: root.viewModel.complete ? AppTheme.navy : "#FF6B35"
            }
            Label {
                Layout.fillWidth: true
                text: root.texts.billingProfileTitle
                font.pixelSize: 15
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
            }
        }
        ProgressBar {
            objectName: "billingProfileProgress"
            visible: root.viewModel.loading
            Layout.fillWidth: true
            Layout.preferredHeight: 2
            indeterminate: true
            Material.accent: AppTheme.navy
        }
        Label {
            objectName: "billingProfileStatus"
            visible: !root.viewModel.loading
            Layout.fillWidth: true
            text: root.viewModel.statusText
            font.pixelSize: 13
            wrapMode: Text.WordWrap
            color: AppTheme.onSurfaceVariant
        }
        Button {
            objectName: "billingProfileEdit"
            enabled: root.viewModel.canEdit
            flat: false
            highlighted: false
            Material.foreground: AppTheme.navy
            Material.background: "transparent"
            contentItem: RowLayout {
                spacing: 6
                AppIcon {
                    name: "edit"
                    size: 18
                    color: AppTheme.navy
                    opacity: parent.parent.enabled ? 1 : 0.4
                }
                Label {
                    text: root.texts.billingProfileEdit
                    color: AppTheme.navy
                    opacity: parent.parent.enabled ? 1 : 0.4
                }
            }
            background: Rectangle {
                implicitHeight: 40
                radius: 20
                color: "transparent"
                border.color: AppTheme.outline
            }
            onClicked: root.viewModel.edit(root)
        }
    }
}
