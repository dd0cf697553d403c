// The operator's card that edits the support contacts: the e-mail address
// and the WhatsApp number, filled once from the contacts read, and the save
// button, busy while the row is written (SupportContactsAdminViewModel).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Support

PremiumCard {
    id: root

    required property SupportContactsAdminViewModel viewModel
    readonly property var texts: viewModel.tr

    ColumnLayout {
        width: root.width - 2 * (root.padding + root.margin)
        spacing: 12

        SettingsCardHeader {
            Layout.fillWidth: true
            icon: "support_agent"
            title: root.texts.supportAdminTitle
        }
        Label {
            Layout.fillWidth: true
            text: root.texts.supportAdminIntro
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            Layout.bottomMargin: -10
            text: root.texts.supportAdminEmail
            font: AppTheme.labelMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        TextField {
            objectName: "supportAdminEmailField"
            Layout.fillWidth: true
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            selectByMouse: true
            text: root.viewModel.email
            onTextEdited: root.viewModel.email = text
        }
        Label {
            Layout.fillWidth: true
            Layout.bottomMargin: -10
            text: root.texts.supportAdminWhatsapp
            font: AppTheme.labelMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        TextField {
            objectName: "supportAdminWhatsappField"
            Layout.fillWidth: true
            inputMethodHints: Qt.ImhDialableCharactersOnly
            selectByMouse: true
            text: root.viewModel.whatsapp
            onTextEdited: root.viewModel.whatsapp = text
        }
        Button {
            id: saveButton
            objectName: "supportAdminSave"
            Layout.alignment: Qt.AlignRight
            highlighted: true
            enabled: !root.viewModel.saving
            text: root.viewModel.saving ? root.texts.commonSaving : root.texts.commonSave
            contentItem: RowLayout {
                spacing: 8
                BusyIndicator {
                    visible: root.viewModel.saving
                    running: visible
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    Material.accent: "white"
                }
                Label {
                    text: saveButton.text
                    font: AppTheme.labelLarge
                    color: saveButton.enabled ? AppTheme.onPrimary : AppTheme.onSurfaceVariant
                }
            }
            onClicked: root.viewModel.save()
        }
    }
}
