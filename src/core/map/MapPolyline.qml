// A line through positions (a MapRoute, or a list of {latitude, longitude}),
// drawn over the map and following its camera; the controller projects a
// MapRoute to what the view shows.
import QtQuick
import QtQuick.Shapes
import Vantoro.Map

Shape {
    id: line

    property MapController controller: parent ? parent.mapController : null
    property var path: []
    property color color: "#2F6FED"
    property real strokeWidth: 4

    anchors.fill: parent
    // Smooth edges: the path is drawn multisampled.
    layer.enabled: true
    layer.samples: 4

    ShapePath {
        strokeColor: line.color
        strokeWidth: line.strokeWidth
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin

        PathPolyline {
            // Reading the revision makes the binding follow every camera move.
            path: line.controller && line.controller.revision >= 0 ? line.controller.projectPath(line.path) : []
        }
    }
}
