// The card of one company in the registry: the green verified avatar, the
// name (bold, cut with an ellipsis) over the code line, and the actions:
// edit, invoices, and the menu whose one entry deletes the company.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

PremiumCard {
    id: root

    property string name
    property string codeLine
    property var texts
    signal editRequested()
    signal invoicesRequested()
    signal deleteRequested()

    padding: 12

    // An icon button with its tooltip.
    component ActionButton: ToolButton {
        id: action
        property string iconName
        property string tip
        implicitWidth: 40
        implicitHeight: 40
        // The tile goes with its row (a deleted company): no focus is left
        // inside it.
        focusPolicy: Qt.NoFocus
        contentItem: AppIcon {
            name: action.iconName
            size: 22
            color: AppTheme.onSurfaceVariant
        }
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: tip
        Accessible.name: tip
    }

    RowLayout {
        width: parent.width
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: 22
            color: "#E3F6EC"
            AppIcon {
                anchors.centerIn: parent
                name: "verified"
                size: 24
                color: "#2FBF71"
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "companyTileName"
                Layout.fillWidth: true
                text: root.name
                elide: Text.ElideRight
                font.pixelSize: 15
                font.weight: Font.Bold
                color: AppTheme.onSurface
            }
            Label {
                objectName: "companyTileCode"
                Layout.fillWidth: true
                text: root.codeLine
                elide: Text.ElideRight
                font: AppTheme.fontOfSize(12.5, Font.Normal)
                color: AppTheme.onSurfaceVariant
            }
        }

        ActionButton {
            objectName: "companyTileEdit"
            iconName: "edit"
            tip: root.texts ? root.texts.licenseTileEditCompany : ""
            onClicked: root.editRequested()
        }
        ActionButton {
            objectName: "companyTileInvoices"
            iconName: "receipt_long"
            tip: root.texts ? root.texts.companyTileInvoices : ""
            onClicked: root.invoicesRequested()
        }
        ActionButton {
            id: menuButton
            objectName: "companyTileMenu"
            iconName: "more_vert"
            tip: root.texts ? root.texts.companyTileMenu : ""
            onClicked: menu.open()

            Menu {
                id: menu
                objectName: "companyTileMenuPopup"
                y: menuButton.height
                MenuItem {
                    id: revoke
                    objectName: "companyTileRevoke"
                    text: root.texts ? root.texts.licenseTileRevoke : ""
                    contentItem: RowLayout {
                        spacing: 12
                        AppIcon {
                            name: "delete_forever"
                            size: 22
                            color: AppTheme.accentOrange
                        }
                        Label {
                            Layout.fillWidth: true
                            text: revoke.text
                            color: AppTheme.onSurface
                        }
                    }
                    onTriggered: root.deleteRequested()
                }
            }
        }
    }
}
