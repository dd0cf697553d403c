// One standard activity of the intervention screen, in a card with a green
// border once done (grey before): the number badge, the label and the done
// box, with the stations arrow on rodent control and monitoring; while done
// the product field and discharge line; for "altro" the description field;
// while expanded the stations, one StationTile each. The decisions are the
// ActivityTileViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Technician

Rectangle {
    id: root

    required property ActivityTileViewModel tile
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
                objectName: "activityLabel"
                Layout.fillWidth: true
                text: root.tile.label
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: AppTheme.onSurface
            }
            CheckBox {
                objectName: "activityDone"
                checked: root.tile.completed
                Material.accent: "#2E7D32"
                onToggled: root.tile.setCompleted(checked)
            }
            ToolButton {
                objectName: "stationsArrow"
                visible: root.tile.hasStations
                contentItem: AppIcon {
                    name: root.tile.expanded ? "expand_less" : "expand_more"
                    size: 24
                    color: AppTheme.navy
                }
                onClicked: root.tile.toggleExpanded()
            }
        }

        ActivityProductField {
            objectName: "activityProduct"
            Layout.fillWidth: true
            visible: root.tile.completed
            screen: root.screen
            product: root.tile.product
            activity: root.tile.activityName
            onSelected: code => root.tile.chooseProduct(code)
        }

        // The field's label stays above it once text is typed.
        Label {
            objectName: "activityDescriptionLabel"
            Layout.fillWidth: true
            Layout.bottomMargin: -8
            visible: root.tile.isOther
            text: root.tile.tr.activityDescribeOther
            font: AppTheme.labelMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        TextField {
            objectName: "activityDescription"
            Layout.fillWidth: true
            visible: root.tile.isOther
            text: root.tile.descriptionText
            Material.accent: AppTheme.navy
            onTextEdited: root.tile.descriptionText = text
            onAccepted: root.tile.submitDescription(text)
            onActiveFocusChanged: if (!activeFocus) root.tile.descriptionFocusLost()
        }

        ColumnLayout {
            objectName: "stationSection"
            Layout.fillWidth: true
            visible: root.tile.expanded
            spacing: 8

            ProgressBar {
                Layout.fillWidth: true
                visible: root.tile.stations !== null && root.tile.stations.loading && !root.tile.stations.hasValue
                indeterminate: true
                Material.accent: AppTheme.navy
            }
            Label {
                Layout.fillWidth: true
                visible: root.tile.stations !== null && root.tile.stations.hasError
                text: root.tile.stations ? root.tile.stations.error : ""
                color: AppTheme.error
                wrapMode: Text.WordWrap
            }
            Repeater {
                model: root.tile.stationTiles
                delegate: StationTile {
                    required property var tile
                    required property string key
                    objectName: "station:" + key
                    Layout.fillWidth: true
                    station: tile
                    screen: root.screen
                }
            }
        }
    }
}
