// The office's card on setting up a technician's phone: the installer's
// address as a QR code in a white box, beside the three steps from 520
// pixels of width on and above them below that, a grey line on updates and
// the button that copies the address (TechnicianDevicesCardViewModel).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

PremiumCard {
    id: root

    required property TechnicianDevicesCardViewModel viewModel
    readonly property var texts: viewModel.tr

    // One numbered step: the number in white bold on a small orange disc,
    // then the text.
    component Step: RowLayout {
        id: step
        property int number
        property string text
        spacing: 10
        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            radius: 11
            color: AppTheme.accentOrange
            Label {
                anchors.centerIn: parent
                text: step.number
                color: "white"
                font.pixelSize: 12
                font.bold: true
            }
        }
        Label {
            Layout.fillWidth: true
            text: step.text
            font: AppTheme.bodyMedium
            color: AppTheme.onSurface
            wrapMode: Text.WordWrap
        }
    }

    ColumnLayout {
        id: column
        width: root.width - 2 * (root.padding + root.margin)
        spacing: 16

        SettingsCardHeader {
            Layout.fillWidth: true
            icon: "qr_code_2"
            title: root.texts.settingsTechSetupTitle
        }

        GridLayout {
            id: block
            objectName: "techSetupBlock"
            readonly property bool beside: root.viewModel.qrBesideText(width)
            Layout.fillWidth: true
            columns: beside ? 2 : 1
            columnSpacing: 20
            rowSpacing: 14

            Rectangle {
                id: qrBox
                objectName: "techSetupQrBox"
                Layout.alignment: block.beside ? (Qt.AlignTop | Qt.AlignLeft) : Qt.AlignHCenter
                implicitWidth: 168 + 24
                implicitHeight: 168 + 24
                radius: 12
                color: "white"
                border.color: AppTheme.hairline
                border.width: 1
                Accessible.role: Accessible.Graphic
                Accessible.name: root.texts.settingsTechSetupQrLabel

                QrCodeView {
                    objectName: "techSetupQr"
                    x: 12
                    y: 12
                    width: 168
                    height: 168
                    text: root.viewModel.apkUrl
                }
            }

            ColumnLayout {
                objectName: "techSetupSteps"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 8

                Label {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 4
                    text: root.texts.settingsTechSetupIntro
                    font: AppTheme.bodyMedium
                    color: AppTheme.onSurface
                    wrapMode: Text.WordWrap
                }
                Step { Layout.fillWidth: true; number: 1; text: root.texts.settingsTechSetupStep1 }
                Step { Layout.fillWidth: true; number: 2; text: root.texts.settingsTechSetupStep2 }
                Step {
                    objectName: "techSetupStep3"
                    Layout.fillWidth: true
                    number: 3
                    text: root.viewModel.step3Text
                }
                Label {
                    Layout.fillWidth: true
                    text: root.texts.settingsTechSetupUpdates
                    font: AppTheme.bodySmall
                    color: AppTheme.onSurfaceVariant
                    wrapMode: Text.WordWrap
                }
                Button {
                    id: copyButton
                    objectName: "techSetupCopyLink"
                    flat: true
                    Layout.maximumWidth: parent.width
                    text: root.texts.settingsTechSetupCopyLink
                    contentItem: RowLayout {
                        spacing: 8
                        AppIcon { name: "link"; size: 18; color: AppTheme.navy }
                        Label {
                            Layout.fillWidth: true
                            text: copyButton.text
                            font: AppTheme.labelLarge
                            color: AppTheme.navy
                            elide: Text.ElideRight
                        }
                    }
                    onClicked: root.viewModel.copyLink()
                }
            }
        }
    }
}
