// The card of one client: the shop avatar, the name with the address line
// below it and the actions menu button; under a divider the contact and GPS
// lines that are there, the QR row whose switch always shows the stored flag
// (a tap asks for the other value and the switch follows once the list
// delivers the changed row), and the small grey footer with the WhatsApp
// notice and the office phone. The card itself has no tap action.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQml.Models
import Vantoro.Theme
import Vantoro.Widgets

PremiumCard {
    id: root

    // One entry of ClientsViewModel.cards.
    required property var card
    // ClientsViewModel.menuEntries.
    property var menuEntries: []
    property var texts
    signal actionChosen(string action)
    signal qrToggled(bool required)

    implicitHeight: column.height + 2 * padding

    component InfoLine: Item {
        id: line
        property string icon
        property alias text: infoText.text
        property alias elide: infoText.elide
        property alias wrapMode: infoText.wrapMode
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
            wrapMode: Text.WordWrap
        }
    }

    component MenuEntry: MenuItem {
        id: item
        required property var modelData
        objectName: "clientMenu:" + modelData.action
        // A hairline above the entry that starts a group.
        topPadding: modelData.separatorBefore ? 17 : 8
        Rectangle {
            visible: item.modelData.separatorBefore
            y: 8
            width: item.width
            height: 1
            color: AppTheme.hairline
        }
        contentItem: Row {
            spacing: 12
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: item.modelData.icon
                size: 20
                color: item.modelData.color
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: item.modelData.label
                font: AppTheme.bodyMedium
                color: item.modelData.color
            }
        }
        onTriggered: root.actionChosen(modelData.action)
    }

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
                    name: "storefront"
                    size: 24
                    color: "white"
                }
            }
            Column {
                id: names
                anchors.verticalCenter: parent.verticalCenter
                x: 56
                width: parent.width - x - more.width - 8
                spacing: 2
                Label {
                    objectName: "clientName"
                    width: parent.width
                    text: root.card.name
                    font.pixelSize: AppTheme.titleMedium.pixelSize
                    font.bold: true
                    color: AppTheme.navy
                    wrapMode: Text.WordWrap
                }
                Label {
                    objectName: "clientAddress"
                    width: parent.width
                    visible: text !== ""
                    text: root.card.addressLine
                    font: AppTheme.bodySmall
                    color: AppTheme.onSurfaceVariant
                    wrapMode: Text.WordWrap
                }
            }
            ToolButton {
                id: more
                objectName: "clientMenuButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon { name: "more_vert"; size: 22; color: AppTheme.navy }
                ToolTip.visible: hovered
                ToolTip.text: root.texts ? root.texts.commonMoreActions : ""
                onClicked: menu.open()

                Menu {
                    id: menu
                    objectName: "clientMenu"
                    y: more.height
                    x: more.width - width
                    // As wide as its longest entry (the style's menu is 200
                    // wide and cuts a longer one), within the window.
                    width: {
                        let widest = 200;
                        for (let i = 0; i < menu.count; ++i)
                            widest = Math.max(widest, menu.itemAt(i).implicitWidth);
                        return Math.min(widest, (root.Window.window ? root.Window.window.width : widest) - 24);
                    }
                    Instantiator {
                        model: root.menuEntries
                        delegate: MenuEntry {}
                        onObjectAdded: (index, object) => menu.insertItem(index, object)
                        onObjectRemoved: (index, object) => menu.removeItem(object)
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: AppTheme.hairline
        }

        InfoLine { objectName: "clientContact"; icon: "badge"; text: root.card.contactLine }
        InfoLine {
            objectName: "clientGps"
            icon: "location_on"
            text: root.card.gpsLine
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }

        Item {
            width: parent.width
            height: Math.max(qrSwitch.implicitHeight, qrLabel.implicitHeight)
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "qr_code_2"
                size: 18
                color: AppTheme.onSurfaceVariant
            }
            Label {
                id: qrLabel
                anchors.verticalCenter: parent.verticalCenter
                x: 26
                width: parent.width - x - qrSwitch.width - 8
                text: root.texts ? root.texts.clientFormQrRequired : ""
                font: AppTheme.bodyMedium
                color: AppTheme.onSurface
                wrapMode: Text.WordWrap
            }
            Switch {
                id: qrSwitch
                objectName: "clientQrSwitch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                Material.accent: "#FF6B35"
                // The stored flag only: a tap does not flip it by itself.
                checkable: false
                checked: root.card.qrRequired
                onClicked: root.qrToggled(!root.card.qrRequired)
            }
        }

        Label {
            objectName: "clientFooter"
            width: parent.width
            text: root.card.footerLine
            font: AppTheme.bodySmall
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
    }
}
