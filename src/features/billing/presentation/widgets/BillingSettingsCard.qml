// The operator's issuer settings card: an orange receipt icon, the title and,
// once loaded, the edit button; the introduction; then a thin progress bar
// while reading, the offline text after a failure, or the legal name with
// the VAT number, the next invoice number and the issuer problems in red.
// Layout only: every decision is the BillingSettingsCardModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Billing

PremiumCard {
    id: root

    required property BillingSettingsCardModel viewModel
    property var texts

    objectName: "billingSettingsCard"

    ColumnLayout {
        width: root.width - 2 * (root.padding + root.margin)
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppIcon {
                name: "receipt_long"
                size: 22
                color: "#FF6B35"
            }
            Label {
                Layout.fillWidth: true
                text: root.texts.billingSettingsTitle
                font.pixelSize: 15
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
            }
            Button {
                objectName: "billingSettingsEdit"
                visible: root.viewModel.state === "loaded"
                flat: true
                text: root.texts.commonEdit
                Material.foreground: AppTheme.navy
                onClicked: root.viewModel.edit(root)
            }
        }
        Label {
            Layout.fillWidth: true
            text: root.texts.billingSettingsIntro
            font.pixelSize: 13
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        ProgressBar {
            visible: root.viewModel.state === "loading"
            Layout.fillWidth: true
            Layout.preferredHeight: 2
            indeterminate: true
            Material.accent: AppTheme.navy
        }
        Label {
            objectName: "billingSettingsOffline"
            visible: root.viewModel.state === "failed"
            Layout.fillWidth: true
            text: root.texts.billingOffline
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        Label {
            objectName: "billingSettingsSummary"
            visible: root.viewModel.state === "loaded" && text.length > 0
            Layout.fillWidth: true
            text: root.viewModel.summaryText
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
        }
        Label {
            objectName: "billingSettingsNextNumber"
            visible: root.viewModel.state === "loaded"
            Layout.fillWidth: true
            text: root.viewModel.nextNumberText
            wrapMode: Text.WordWrap
        }
        Repeater {
            model: root.viewModel.problems
            Label {
                required property string modelData
                Layout.fillWidth: true
                text: modelData
                color: AppTheme.error
                wrapMode: Text.WordWrap
            }
        }
    }
}
