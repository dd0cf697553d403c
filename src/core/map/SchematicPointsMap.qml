// The schematic map of a larvicide campaign's points: tiles, one numbered
// disc per point (green treated, red not, white ring, soft shadow) and the
// attribution, or a grey text when there is no point. Clipped to rounded
// corners. Every decision is SchematicPointsMapViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import Qt5Compat.GraphicalEffects
import Vantoro.Map
import Vantoro.Theme
import Vantoro.Widgets

Item {
    id: root

    // A list of {latitude, longitude, treated}, oldest first.
    property var markers: []
    property QtObject localizer
    property real cornerRadius: 16
    readonly property SchematicPointsMapViewModel viewModel: model
    readonly property MapController controller: map.controller

    SchematicPointsMapViewModel {
        id: model

        controller: map.controller
        localizer: root.localizer
        markers: root.markers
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

            objectName: "schematicPointsMap"
            anchors.fill: parent

            MapTileLayer {}

            Repeater {
                model: model.numberedMarkers

                MapMarker {
                    id: marker

                    required property var modelData

                    objectName: "pointMarker" + modelData.number
                    controller: map.controller
                    latitude: modelData.latitude
                    longitude: modelData.longitude
                    width: 30
                    height: 30

                    ShadowBox {
                        target: disc
                        shadow: AppTheme.softShadow
                        radius: disc.radius
                    }

                    Rectangle {
                        id: disc

                        anchors.fill: parent
                        radius: width / 2
                        color: marker.modelData.color
                        border.color: "white"
                        border.width: 2.5

                        Text {
                            anchors.centerIn: parent
                            text: marker.modelData.number
                            color: "white"
                            font.family: AppTheme.labelMedium.family
                            font.pixelSize: marker.modelData.number > 99 ? 10 : 12
                            font.bold: true
                        }
                    }
                }
            }

            MapAttribution {}
        }

        Text {
            objectName: "noPointsText"
            visible: !model.hasMarkers
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 32)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: model.noPointsText
            color: "#6B6F7B"
            font: AppTheme.bodyLarge
        }
    }
}
