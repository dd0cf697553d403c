// The live tracking map of the adulticide tracker: tiles, the planned route
// (blue, 75 %), the recorded path (orange, wider), a dot at the start of the
// route, the live marker at the current position and the attribution; a
// banner while there is nothing to show and a re-centre button once the
// technician moved the map by hand while tracking. Clipped to rounded
// corners. Every decision is LiveTrackingMapViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Qt5Compat.GraphicalEffects
import Vantoro.Map
import Vantoro.Theme
import Vantoro.Widgets

Item {
    id: root

    // The planned route (a MapRoute from a view model, or a list of
    // {latitude, longitude}) and the recorded path (such a list).
    property var kmlPoints: []
    property var technicianPoints: []
    property bool isTracking: false
    // The screen's Localizer.
    property QtObject localizer
    property real cornerRadius: 16
    readonly property LiveTrackingMapViewModel viewModel: model
    readonly property MapController controller: map.controller

    // A dark translucent box across the top with a white icon and a message.
    component InfoBanner: Rectangle {
        id: banner

        property string icon
        property string message

        implicitHeight: bannerRow.implicitHeight + 20
        radius: 12
        color: "#D9101828"

        Row {
            id: bannerRow

            x: 12
            y: 10
            width: banner.width - 24
            spacing: 10

            AppIcon {
                name: banner.icon
                size: 20
                color: "white"
            }

            Text {
                width: bannerRow.width - 30
                text: banner.message
                color: "white"
                font: AppTheme.bodyMedium
                wrapMode: Text.WordWrap
            }
        }
    }

    LiveTrackingMapViewModel {
        id: model

        controller: map.controller
        localizer: root.localizer
        kmlPoints: root.kmlPoints
        technicianPoints: root.technicianPoints
        isTracking: root.isTracking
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

            objectName: "liveTrackingMap"
            anchors.fill: parent

            MapTileLayer {}

            MapPolyline {
                objectName: "plannedRoute"
                visible: model.hasRoute
                path: model.kmlPoints
                color: model.routeColor
                opacity: 0.75
                strokeWidth: 4
            }

            MapPolyline {
                objectName: "recordedPath"
                visible: model.technicianPoints.length > 0
                path: model.technicianPoints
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

            MapMarker {
                id: live

                objectName: "liveMarker"
                visible: model.livePosition !== undefined
                latitude: model.livePosition ? model.livePosition.latitude : 0
                longitude: model.livePosition ? model.livePosition.longitude : 0
                width: 34
                height: 34

                Glow {
                    anchors.fill: disc
                    source: disc
                    radius: 12
                    samples: 25
                    spread: 0.2
                    color: "#99FF6B35"
                }

                Rectangle {
                    id: disc

                    anchors.fill: parent
                    radius: width / 2
                    color: model.pathColor
                    border.color: "white"
                    border.width: 3

                    AppIcon {
                        anchors.centerIn: parent
                        name: "navigation"
                        size: 18
                        color: "white"
                    }
                }
            }

            MapAttribution {}
        }

        InfoBanner {
            objectName: "waitingBanner"
            visible: !model.hasPoints
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 12
            icon: "gps_not_fixed"
            message: model.waitingText
        }

        RoundButton {
            objectName: "recenterButton"
            visible: model.showRecenter
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 12
            anchors.bottomMargin: 40
            width: 56
            height: 56
            Material.background: "white"
            Material.elevation: 4
            onClicked: model._recenterOnTechnician()

            AppIcon {
                anchors.centerIn: parent
                name: "gps_fixed"
                size: 24
                color: AppTheme.navy
            }
        }
    }
}
