// One custom activity of the intervention screen, in a card with a green
// border once done: its number (from 11), its name and the done box; while
// done the product field, the discharge line and the note field. The
// decisions are the CustomActivityTileViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Technician

Rectangle {
    id: root

    required property CustomActivityTileViewModel tile
    required property InterventionScreenViewModel screen

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: "white"
    border.width: 1.5
    border.color: tile.completed ? "#2E7D32" : "#D5DAE1"

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            NumberBadge {
                number: root.tile.number
                completed: root.tile.completed
            }
            Label {
                objectName: "customActivityName"
                Layout.fillWidth: true
                text: root.tile.name
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: AppTheme.onSurface
            }
            CheckBox {
                objectName: "customActivityDone"
                checked: root.tile.completed
                Material.accent: "#2E7D32"
                onToggled: root.tile.setCompleted(checked)
            }
        }

        ActivityProductField {
            Layout.fillWidth: true
            visible: root.tile.completed
            screen: root.screen
            product: root.tile.product
            activity: ""
            onSelected: code => root.tile.chooseProduct(code)
        }

        // The field's label stays above it once text is typed.
        Label {
            objectName: "customActivityNoteLabel"
            Layout.fillWidth: true
            Layout.bottomMargin: -8
            visible: root.tile.completed
            text: root.tile.tr.commonNotes
            font: AppTheme.labelMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        TextField {
            objectName: "customActivityNote"
            Layout.fillWidth: true
            visible: root.tile.completed
            text: root.tile.noteText
            Material.accent: AppTheme.navy
            onTextEdited: root.tile.noteText = text
            onAccepted: root.tile.submitNote(text)
            onActiveFocusChanged: if (!activeFocus) root.tile.noteFocusLost()
        }
    }
}
