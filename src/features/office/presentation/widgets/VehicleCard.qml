// The card of one vehicle: the truck avatar, the plate in bold over the make
// and model (or vehiclesNoMakeModel), the edit button, the assigned
// technician when there is one, the deadlines header with the four chips
// wrapping onto further lines on a narrow card, and the notes when there are
// any. Laid out with positioners and anchors (the list makes and remakes its
// cards often).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantoro.Theme
import Vantoro.Widgets

PremiumCard {
    id: root

    // One entry of VehiclesViewModel.cards.
    required property var card
    property var texts
    signal editClicked()

    implicitHeight: column.height + 2 * padding

    Column {
        id: column
        width: parent.width
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(48, names.implicitHeight)

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                height: 44
                radius: 22
                color: AppTheme.navy
                AppIcon {
                    anchors.centerIn: parent
                    name: "local_shipping"
                    size: 24
                    color: "white"
                }
            }
            Column {
                id: names
                anchors.verticalCenter: parent.verticalCenter
                x: 56
                width: parent.width - x - edit.width - 8
                spacing: 2
                Label {
                    objectName: "vehiclePlate"
                    width: parent.width
                    text: root.card.plate
                    font.pixelSize: AppTheme.titleMedium.pixelSize
                    font.bold: true
                    color: AppTheme.navy
                    wrapMode: Text.WordWrap
                }
                Label {
                    objectName: "vehicleMakeModel"
                    width: parent.width
                    text: root.card.makeModelText
                    font: AppTheme.bodySmall
                    color: AppTheme.onSurfaceVariant
                    wrapMode: Text.WordWrap
                }
            }
            ToolButton {
                id: edit
                objectName: "vehicleEdit"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon { name: "edit"; size: 22; color: AppTheme.navy }
                ToolTip.visible: hovered
                ToolTip.text: root.texts ? root.texts.commonEdit : ""
                onClicked: root.editClicked()
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: AppTheme.hairline
        }

        Item {
            visible: root.card.technicianName !== ""
            width: parent.width
            height: Math.max(20, technician.implicitHeight)
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "engineering"
                size: 18
                color: AppTheme.onSurfaceVariant
            }
            Label {
                id: technician
                objectName: "vehicleTechnician"
                anchors.verticalCenter: parent.verticalCenter
                x: 26
                width: parent.width - x
                text: root.card.technicianName
                font: AppTheme.bodyMedium
                color: AppTheme.onSurface
                wrapMode: Text.WordWrap
            }
        }

        Label {
            width: parent.width
            text: root.texts ? root.texts.vehiclesDeadlines : ""
            font: AppTheme.labelLarge
            color: AppTheme.navy
            wrapMode: Text.WordWrap
        }

        Flow {
            objectName: "vehicleChips"
            width: parent.width
            spacing: 8
            Repeater {
                model: root.card.chips
                DeadlineChip {
                    required property var modelData
                    required property int index
                    objectName: "deadlineChip" + index
                    text: modelData.text
                    deadlineState: modelData.state
                }
            }
        }

        Label {
            objectName: "vehicleNotes"
            visible: root.card.notes !== ""
            width: parent.width
            text: root.card.notes
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
    }
}
