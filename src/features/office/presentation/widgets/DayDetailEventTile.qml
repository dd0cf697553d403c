// One intervention of the day dialog: the time, " · " and the client name
// in bold, the technician, up to two lines of notes, and WhatsApp, edit and
// delete at the right; tinted with its approval status and a bar of it at the left. A
// tap outside the buttons opens it as the edit button does.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Rectangle {
    id: tile

    // {id, title, technician, notes, color}
    required property var tileData
    property string editText
    property string deleteText
    property string whatsappText
    signal opened()
    signal whatsappRequested()
    signal deleteRequested()

    objectName: "dayTile:" + tileData.id
    implicitHeight: row.implicitHeight + 16
    radius: 8
    color: Qt.rgba(tileData.color.r, tileData.color.g, tileData.color.b, 0.10)
    clip: true

    Rectangle {
        width: 4
        height: parent.height
        color: tile.tileData.color
    }

    MouseArea {
        anchors.fill: parent
        onClicked: tile.opened()
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 14
        anchors.rightMargin: 4
        spacing: 4

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "dayTileTitle"
                Layout.fillWidth: true
                text: tile.tileData.title
                wrapMode: Text.WordWrap
                font.bold: true
                font.pixelSize: 14
                color: AppTheme.onSurface
            }
            Label {
                visible: tile.tileData.technician !== ""
                Layout.fillWidth: true
                text: tile.tileData.technician
                wrapMode: Text.WordWrap
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
            }
            Label {
                visible: tile.tileData.notes !== ""
                Layout.fillWidth: true
                text: tile.tileData.notes
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
            }
        }
        ToolButton {
            objectName: "dayTileWhatsapp"
            ToolTip.visible: hovered
            ToolTip.text: tile.whatsappText
            onClicked: tile.whatsappRequested()
            contentItem: AppIcon { name: "chat"; size: 20; color: "#25D366" }
        }
        ToolButton {
            objectName: "dayTileEdit"
            ToolTip.visible: hovered
            ToolTip.text: tile.editText
            onClicked: tile.opened()
            contentItem: AppIcon { name: "edit"; size: 20; color: AppTheme.navy }
        }
        ToolButton {
            objectName: "dayTileDelete"
            ToolTip.visible: hovered
            ToolTip.text: tile.deleteText
            onClicked: tile.deleteRequested()
            contentItem: AppIcon { name: "delete"; size: 20; color: AppTheme.error }
        }
    }
}
