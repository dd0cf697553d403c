// The schematic map of an adulticide campaign: tiles, the planned route
// (blue, 85 %), the recorded path (orange, wider), dots at the start of the
// route, at the end of the path and (navy, larger) at the selected point,
// the attribution; a legend at the top left, a grey text when there is no
// track, and the card of a tapped recorded point along the bottom. Clipped to
// rounded corners. Every decision is SchematicTrackMapViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Vantoro.Map
import Vantoro.Theme
import Vantoro.Widgets

Item {
    id: root

    // The planned route: a MapRoute from a view model, or a list of
    // {latitude, longitude}.
    property var kmlPoints: []
    // A list of {latitude, longitude, timestamp, speed?}.
    property var technicianPath: []
    property QtObject localizer
    property real cornerRadius: 16
    readonly property SchematicTrackMapViewModel viewModel: model
    readonly property MapController controller: map.controller

    // A white pill with the soft shadow: a small disc of the colour and a label.
    component MapLegendChip: Item {
        id: chip

        property color color
        property string label

        implicitWidth: pill.implicitWidth
        implicitHeight: pill.implicitHeight

        ShadowBox {
            target: pill
            shadow: AppTheme.softShadow
            radius: pill.radius
        }

        Rectangle {
            id: pill

            implicitWidth: chipRow.implicitWidth + 20
            implicitHeight: chipRow.implicitHeight + 10
            width: chip.width
            radius: height / 2
            color: "white"

            Row {
                id: chipRow

                anchors.centerIn: parent
                spacing: 6

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: 5
                    color: chip.color
                }

                Text {
                    text: chip.label
                    color: AppTheme.onSurface
                    font: AppTheme.labelMedium
                }
            }
        }
    }

    // The card of the selected point: a navy place icon, its date and time
    // with seconds, its speed, and a close button.
    component SelectedPointCard: Item {
        id: card

        property string dateTime
        property string speed

        signal closed

        implicitHeight: cardBox.implicitHeight

        ShadowBox {
            target: cardBox
            shadow: AppTheme.softShadow
            radius: cardBox.radius
        }

        Rectangle {
            id: cardBox

            width: card.width
            implicitHeight: Math.max(lines.implicitHeight, 40) + 24
            radius: 16
            color: "#F7FFFFFF"

            AppIcon {
                id: placeIcon

                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                name: "place"
                size: 24
                color: AppTheme.navy
            }

            Column {
                id: lines

                anchors.left: placeIcon.right
                anchors.leftMargin: 12
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    objectName: "cardDateTime"
                    width: parent.width
                    text: card.dateTime
                    color: AppTheme.onSurface
                    font: AppTheme.titleSmall
                    wrapMode: Text.WordWrap
                }

                Text {
                    objectName: "cardSpeed"
                    width: parent.width
                    text: card.speed
                    color: AppTheme.onSurfaceVariant
                    font: AppTheme.bodyMedium
                    wrapMode: Text.WordWrap
                }
            }

            ToolButton {
                id: closeButton

                objectName: "cardCloseButton"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                onClicked: card.closed()

                AppIcon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 20
                    color: AppTheme.onSurfaceVariant
                }
            }
        }
    }

    SchematicTrackMapViewModel {
        id: model

        controller: map.controller
        localizer: root.localizer
        kmlPoints: root.kmlPoints
        technicianPath: root.technicianPath
    }

    Item {
        id: frame

        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: frame.width
                height: frame.height
                radius: root.cornerRadius
            }
        }

        SlippyMap {
            id: map

            objectName: "schematicTrackMap"
            anchors.fill: parent

            MapTileLayer {}

            MapPolyline {
                objectName: "plannedRoute"
                visible: model.hasRoute
                path: model.kmlPoints
                color: model.routeColor
                opacity: 0.85
                strokeWidth: 4
            }

            MapPolyline {
                objectName: "recordedPath"
                visible: model.pathPositions.length > 0
                path: model.pathPositions
                color: model.pathColor
                strokeWidth: 5
            }

            MapDot {
                objectName: "routeStartMarker"
                visible: model.routeStart !== undefined
                latitude: model.routeStart ? model.routeStart.latitude : 0
                longitude: model.routeStart ? model.routeStart.longitude : 0
                color: model.routeColor
            }

            MapDot {
                objectName: "pathEndMarker"
                visible: model.pathEnd !== undefined
                latitude: model.pathEnd ? model.pathEnd.latitude : 0
                longitude: model.pathEnd ? model.pathEnd.longitude : 0
                color: model.pathColor
            }

            MapDot {
                objectName: "selectedMarker"
                visible: model.selectedPosition !== undefined
                latitude: model.selectedPosition ? model.selectedPosition.latitude : 0
                longitude: model.selectedPosition ? model.selectedPosition.longitude : 0
                color: model.selectedColor
                diameter: 22
            }

            MapAttribution {}
        }

        Flow {
            objectName: "legend"
            visible: model.hasTrack
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 12
            spacing: 8

            Repeater {
                model: model.legend

                MapLegendChip {
                    required property var modelData

                    color: modelData.color
                    label: modelData.label
                }
            }
        }

        Text {
            objectName: "noTrackText"
            visible: !model.hasTrack
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 32)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: model.noTrackText
            color: "#6B6F7B"
            font: AppTheme.bodyLarge
        }

        SelectedPointCard {
            objectName: "selectedPointCard"
            visible: model.selectedPosition !== undefined
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.bottomMargin: 36
            dateTime: model.cardDateTime
            speed: model.cardSpeed
            onClosed: model.closeCard()

            // Taps on the card stay on the card.
            MouseArea {
                anchors.fill: parent
                z: -1
            }
        }
    }
}
