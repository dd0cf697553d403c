// The dialog of one scheduled intervention: the client's address, the date
// and time, the technician (a deactivated one stays selected and marked),
// the operational notes and the approval status; delete (asked first) at
// the left, cancel and save at the right.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Dialog {
    id: root

    required property EventDetailDialogModel model
    property var texts
    property string localeName: "it"

    objectName: "eventDialog"
    modal: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420 + leftPadding + rightPadding, parent ? parent.width - 32 : 420)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
    title: root.model.titleText

    Connections {
        target: root.model
        function onFinished() { root.close(); }
    }

    contentItem: ScrollView {
        id: scroll
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 12

            Label {
                objectName: "eventAddress"
                visible: root.model.addressText !== ""
                Layout.fillWidth: true
                text: root.model.addressText
                wrapMode: Text.WordWrap
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
            }
            DateTimeField {
                Layout.fillWidth: true
                value: root.model.scheduledAt
                label: root.model.texts.dateTime
                texts: root.texts
                localeName: root.localeName
                onChanged: value => root.model.scheduledAt = value
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: root.model.texts.technician
                    wrapMode: Text.WordWrap
                    font: AppTheme.labelMedium
                    color: AppTheme.onSurfaceVariant
                }
                ComboBox {
                    objectName: "eventTechnician"
                    Layout.fillWidth: true
                    model: root.model.technicianOptions
                    currentIndex: root.model.technicianIndex
                    onActivated: index => root.model.technicianIndex = index
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: root.model.texts.notes
                    wrapMode: Text.WordWrap
                    font: AppTheme.labelMedium
                    color: AppTheme.onSurfaceVariant
                }
                TextArea {
                    id: notes
                    objectName: "eventNotes"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 3 * font.pixelSize * 1.5 + topPadding + bottomPadding
                    text: root.model.initialNotes
                    wrapMode: TextEdit.Wrap
                }
            }
            Label {
                objectName: "eventApproval"
                Layout.fillWidth: true
                text: root.model.approvalText
                wrapMode: Text.WordWrap
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
            }
            Button {
                objectName: "eventWhatsapp"
                Layout.fillWidth: true
                flat: true
                Material.foreground: "#1DA851"
                background: Rectangle {
                    implicitHeight: 40
                    radius: 20
                    color: "transparent"
                    border.color: AppTheme.withOpacity(AppTheme.navy, 0.25)
                }
                onClicked: root.model.sendWhatsAppReminder(this)
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    AppIcon { name: "chat"; size: 18; color: "#25D366" }
                    Label {
                        Layout.maximumWidth: scroll.availableWidth - 60
                        text: root.model.texts.whatsappReminder
                        font: AppTheme.labelLarge
                        color: AppTheme.navy
                        wrapMode: Text.WordWrap
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Button {
            objectName: "eventDelete"
            Layout.leftMargin: 8
            Layout.bottomMargin: 8
            flat: true
            Material.foreground: AppTheme.error
            onClicked: confirmation.open()
            contentItem: RowLayout {
                spacing: 6
                AppIcon { name: "delete"; size: 18; color: AppTheme.error }
                Label { text: root.model.texts.delete; font: AppTheme.labelLarge; color: AppTheme.error }
            }
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "eventCancel"
            Layout.bottomMargin: 8
            flat: true
            text: root.model.texts.cancel
            onClicked: root.close()
        }
        Button {
            objectName: "eventSave"
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            highlighted: true
            Material.accent: AppTheme.navy
            text: root.model.texts.save
            onClicked: root.model.save(notes.text)
        }
    }

    ConfirmationDialog {
        id: confirmation
        objectName: "eventDeleteConfirmation"
        texts: root.texts
        title: root.model.texts.deleteTitle
        message: root.model.texts.deleteBody
        destructive: true
        filledConfirm: true
        onAccepted: root.model.deleteIntervention()
    }
}
