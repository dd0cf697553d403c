// Hosts one campaign map on a page background, for the render tests: "live",
// "points" or "track", with the inputs the test sets.
import QtQuick
import Vantoro.Map
import Vantoro.Theme

Rectangle {
    id: scene

    property string kind
    property QtObject localizer
    property var kmlPoints: []
    property var technicianPoints: []
    property bool isTracking: false
    property var markers: []
    property var technicianPath: []
    readonly property Item map: loader.item

    color: AppTheme.pageBackground

    Loader {
        id: loader

        anchors.fill: parent
        anchors.margins: 12
        sourceComponent: scene.kind === "live" ? live : scene.kind === "points" ? points : track
    }

    Component {
        id: live

        LiveTrackingMap {
            localizer: scene.localizer
            kmlPoints: scene.kmlPoints
            technicianPoints: scene.technicianPoints
            isTracking: scene.isTracking
        }
    }

    Component {
        id: points

        SchematicPointsMap {
            localizer: scene.localizer
            markers: scene.markers
        }
    }

    Component {
        id: track

        SchematicTrackMap {
            localizer: scene.localizer
            kmlPoints: scene.kmlPoints
            technicianPath: scene.technicianPath
        }
    }
}
