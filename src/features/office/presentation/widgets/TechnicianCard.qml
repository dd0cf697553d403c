// The card of one technician: the avatar (brand colour when active, grey when
// not), the full name with the technician code, the edit button, the phone,
// login e-mail and hire-date lines that are there, and the status row whose
// switch always shows the stored flag: a tap asks for the other value and the
// switch follows once the list delivers the changed row. Laid out with
// positioners and anchors (the list makes and remakes its cards often).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantoro.Theme
import Vantoro.Widgets

PremiumCard {
    id: root

    // One entry of TechniciansViewModel.cards.
    required property var card
    property var texts
    signal editClicked()
    signal activeToggled(bool active)

    implicitHeight: column.height + 2 * padding

    component InfoLine: Item {
        id: line
        property string icon
        property alias text: infoText.text
        visible: text !== ""
        width: parent ? parent.width : 0
        height: Math.max(20, infoText.implicitHeight)
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: line.icon
            size: 18
            color: AppTheme.onSurfaceVariant
        }
        Label {
            id: infoText
            anchors.verticalCenter: parent.verticalCenter
            x: 26
            width: line.width - x
            font: AppTheme.bodyMedium
            color: AppTheme.onSurface
            wrapMode: Text.WrapAnywhere
        }
    }

    Column {
        id: column
        width: parent.width
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(48, names.implicitHeight)

            Rectangle {
                objectName: "technicianAvatar"
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                height: 44
                radius: 22
                color: root.card.active ? AppTheme.navy : "#9E9E9E"
                AppIcon {
                    anchors.centerIn: parent
                    name: "engineering"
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
                    objectName: "technicianName"
                    width: parent.width
                    text: root.card.fullName
                    font.pixelSize: AppTheme.titleMedium.pixelSize
                    font.bold: true
                    color: AppTheme.navy
                    wrapMode: Text.WordWrap
                }
                Label {
                    width: parent.width
                    text: root.card.codeText
                    font: AppTheme.bodySmall
                    color: AppTheme.onSurfaceVariant
                    wrapMode: Text.WordWrap
                }
            }
            ToolButton {
                id: edit
                objectName: "technicianEdit"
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

        InfoLine { icon: "phone"; text: root.card.phone }
        InfoLine { icon: "email"; text: root.card.email }
        InfoLine { icon: "calendar_today"; text: root.card.hiredText }

        Item {
            width: parent.width
            height: Math.max(activeSwitch.implicitHeight, status.implicitHeight)
            Label {
                id: status
                objectName: "technicianStatus"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - activeSwitch.width - 8
                text: root.card.statusText
                font: AppTheme.labelLarge
                color: root.card.active ? "#2E7D32" : "#757575"
                wrapMode: Text.WordWrap
            }
            Switch {
                id: activeSwitch
                objectName: "technicianActiveSwitch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                // The stored flag only: a tap does not flip it by itself.
                checkable: false
                checked: root.card.active
                onClicked: root.activeToggled(!root.card.active)
            }
        }
    }
}
