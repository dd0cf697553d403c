// The scheduling dialog: 420 wide and scrollable, with the client, the date
// and time, the technician and the operational notes, 12 pixels apart, and
// the QR note of a client that asks for a QR code at each station. Plan
// schedules the intervention and closes the dialog once it is written.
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

    required property ScheduleInterventionDialogModel model
    property var texts
    property string localeName: "it"

    objectName: "scheduleDialog"
    modal: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420 + leftPadding + rightPadding, parent ? parent.width - 32 : 420)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
    title: root.model.texts.title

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

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: root.model.texts.client
                    wrapMode: Text.WordWrap
                    font: AppTheme.labelMedium
                    color: AppTheme.onSurfaceVariant
                }
                ComboBox {
                    objectName: "scheduleClient"
                    Layout.fillWidth: true
                    model: root.model.clientNames
                    currentIndex: root.model.clientIndex
                    onActivated: index => root.model.clientIndex = index
                }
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
                    objectName: "scheduleTechnician"
                    Layout.fillWidth: true
                    model: root.model.technicianOptions
                    currentIndex: root.model.technicianIndex
                    onActivated: index => root.model.technicianIndex = index
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.bottomMargin: -8
                text: root.model.texts.notes
                wrapMode: Text.WordWrap
                font: AppTheme.labelMedium
                color: AppTheme.onSurfaceVariant
            }
            TextArea {
                id: notes
                objectName: "scheduleNotes"
                Layout.fillWidth: true
                Layout.preferredHeight: 3 * font.pixelSize * 1.5 + topPadding + bottomPadding
                wrapMode: TextEdit.Wrap
            }
            RowLayout {
                objectName: "scheduleQrNote"
                visible: root.model.qrRequired
                Layout.fillWidth: true
                spacing: 8
                AppIcon {
                    name: "qr_code_2"
                    size: 20
                    color: AppTheme.accentOrange
                }
                Label {
                    Layout.fillWidth: true
                    text: root.model.texts.qrRequired
                    wrapMode: Text.WordWrap
                    font: AppTheme.bodySmall
                    color: AppTheme.onSurfaceVariant
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "scheduleCancel"
            Layout.bottomMargin: 8
            flat: true
            text: root.model.texts.cancel
            onClicked: root.close()
        }
        Button {
            objectName: "schedulePlan"
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            highlighted: true
            Material.accent: AppTheme.navy
            text: root.model.texts.plan
            onClicked: root.model.plan(notes.text)
        }
    }
}
