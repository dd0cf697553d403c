// The language card of every role's settings page: the device entry (with
// the language the views show while it is selected) and the nine languages
// by their own names. Layout only: the choice is LanguageCardViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

PremiumCard {
    id: root

    required property LanguageCardViewModel viewModel
    readonly property var tr: viewModel.tr

    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 8

        SettingsCardHeader {
            Layout.fillWidth: true
            icon: "translate"
            title: root.tr.languageCardTitle
        }
        Label {
            Layout.fillWidth: true
            text: root.tr.languageCardSubtitle
            wrapMode: Text.WordWrap
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
        }

        ButtonGroup { id: choices }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            RadioButton {
                id: deviceEntry
                objectName: "languageDevice"
                Layout.fillWidth: true
                ButtonGroup.group: choices
                text: root.tr.languageSystemDefault
                font: AppTheme.bodyLarge
                checked: root.viewModel.selectedValue === ""
                onClicked: root.viewModel.chooseAndConfirm("")
                Material.accent: AppTheme.navy
            }
            Label {
                objectName: "languageDeviceDetail"
                Layout.fillWidth: true
                Layout.leftMargin: deviceEntry.leftPadding + deviceEntry.indicator.width + deviceEntry.spacing
                Layout.topMargin: -10
                Layout.bottomMargin: 4
                visible: text !== ""
                text: root.viewModel.deviceDetail
                wrapMode: Text.WordWrap
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
            }
        }

        Repeater {
            model: root.viewModel.languageItems
            RadioButton {
                required property var modelData
                objectName: "language_" + modelData.value
                Layout.fillWidth: true
                ButtonGroup.group: choices
                text: modelData.text
                font: AppTheme.bodyLarge
                checked: root.viewModel.selectedValue === modelData.value
                onClicked: root.viewModel.chooseAndConfirm(modelData.value)
                Material.accent: AppTheme.navy
            }
        }
    }
}
