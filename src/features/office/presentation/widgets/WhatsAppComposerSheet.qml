// The WhatsApp reminder composer: a bottom sheet with the green chat icon and
// the title, the number and notice line (or the red box that says there is
// no phone), the four-line message field and the full-width green button that
// opens the chat link. The sheet stays open after the link opened; a drag
// down or a tap outside closes it. Opened by showWhatsAppComposer
// (whatsapp_composer.h).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

ModalBottomSheet {
    id: root

    required property WhatsAppComposerModel viewModel
    property var texts
    readonly property color whatsAppGreen: "#25D366"

    // Shown over the whole window, whatever item opened it.
    Component.onCompleted: parent = Overlay.overlay

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.bottomMargin: 16
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 44
                implicitHeight: 44
                radius: 12
                color: Qt.rgba(0.145, 0.827, 0.4, 0.14)
                AppIcon {
                    anchors.centerIn: parent
                    name: "chat"
                    size: 24
                    color: root.whatsAppGreen
                }
            }
            Label {
                objectName: "whatsappTitle"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: root.viewModel.titleText
                font.pixelSize: AppTheme.titleMedium.pixelSize
                font.bold: true
                color: AppTheme.navy
                wrapMode: Text.WordWrap
            }
        }

        Label {
            objectName: "whatsappNumber"
            Layout.fillWidth: true
            visible: root.viewModel.hasPhone
            text: root.viewModel.numberText
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        Rectangle {
            objectName: "whatsappNoPhone"
            Layout.fillWidth: true
            visible: !root.viewModel.hasPhone
            implicitHeight: noPhone.implicitHeight + 20
            radius: 10
            color: "#FDECEA"
            border.color: "#F5C2C0"
            Label {
                id: noPhone
                x: 12
                width: parent.width - 24
                anchors.verticalCenter: parent.verticalCenter
                text: root.viewModel.numberText
                font: AppTheme.bodyMedium
                color: "#B3261E"
                wrapMode: Text.WordWrap
            }
        }

        Label {
            Layout.fillWidth: true
            text: root.viewModel.messageLabel
            font: AppTheme.labelLarge
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        ScrollView {
            id: messageScroll
            Layout.fillWidth: true
            contentWidth: availableWidth
            // Four lines of the field.
            Layout.preferredHeight: Math.ceil(fontMetrics.lineSpacing * 4) + message.topPadding
                                    + message.bottomPadding
            TextArea {
                id: message
                objectName: "whatsappMessageField"
                text: root.viewModel.message
                font: AppTheme.bodyMedium
                wrapMode: TextEdit.Wrap
                selectByMouse: true
            }
        }
        FontMetrics {
            id: fontMetrics
            font: AppTheme.bodyMedium
        }

        Button {
            objectName: "whatsappOpenButton"
            Layout.fillWidth: true
            enabled: root.viewModel.hasPhone
            Material.background: root.whatsAppGreen
            Material.foreground: "white"
            highlighted: true
            implicitHeight: Math.max(48, openRow.implicitHeight + 16)
            contentItem: RowLayout {
                id: openRow
                spacing: 8
                Item { Layout.fillWidth: true }
                AppIcon {
                    name: "open_in_new"
                    size: 20
                    color: "white"
                    opacity: parent.enabled ? 1 : 0.6
                }
                Label {
                    Layout.maximumWidth: openRow.width - 60
                    text: root.viewModel.openLabel
                    font: AppTheme.labelLarge
                    color: "white"
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Item { Layout.fillWidth: true }
            }
            onClicked: root.viewModel.openWhatsApp(message.text)
        }
    }
}
