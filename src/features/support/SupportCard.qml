// The support card of the office and technician settings: the published
// e-mail address and WhatsApp number as buttons that open the mail program
// with a prepared subject or a chat, or the line that support cannot be
// reached yet (SupportCardViewModel).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Support

PremiumCard {
    id: root

    required property SupportCardViewModel viewModel
    readonly property var texts: viewModel.tr

    ColumnLayout {
        width: root.width - 2 * (root.padding + root.margin)
        spacing: 12

        SettingsCardHeader {
            Layout.fillWidth: true
            icon: "support_agent"
            title: root.texts.supportTitle
        }
        Label {
            Layout.fillWidth: true
            text: root.texts.supportBody
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        Label {
            objectName: "supportUnavailable"
            visible: root.viewModel.unavailable
            Layout.fillWidth: true
            text: root.texts.supportUnavailable
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            visible: root.viewModel.showsEmail || root.viewModel.showsWhatsapp

            Button {
                id: emailButton
                objectName: "supportEmailButton"
                visible: root.viewModel.showsEmail
                width: Math.min(implicitWidth, parent.width)
                text: root.viewModel.email
                Material.foreground: AppTheme.navy
                contentItem: RowLayout {
                    spacing: 8
                    AppIcon { name: "mail"; size: 18; color: AppTheme.navy }
                    Label {
                        Layout.fillWidth: true
                        text: emailButton.text
                        font: AppTheme.labelLarge
                        color: AppTheme.navy
                        elide: Text.ElideMiddle
                    }
                }
                onClicked: root.viewModel.openEmail()
            }
            Button {
                id: whatsappButton
                objectName: "supportWhatsappButton"
                visible: root.viewModel.showsWhatsapp
                text: root.texts.supportWhatsappAction
                Material.foreground: AppTheme.navy
                contentItem: RowLayout {
                    spacing: 8
                    AppIcon { name: "chat"; size: 18; color: AppTheme.navy }
                    Label {
                        text: whatsappButton.text
                        font: AppTheme.labelLarge
                        color: AppTheme.navy
                    }
                }
                onClicked: root.viewModel.openWhatsapp()
            }
        }
    }
}
