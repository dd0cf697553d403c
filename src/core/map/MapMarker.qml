// An item centred on a position of the map; its children draw the marker.
import QtQuick
import Vantoro.Map

Item {
    id: marker

    property MapController controller: parent ? parent.mapController : null
    property real latitude
    property real longitude
    // Reading the revision makes the binding follow every camera move.
    readonly property point position: controller && controller.revision >= 0
        ? controller.project(latitude, longitude) : Qt.point(0, 0)

    x: position.x - width / 2
    y: position.y - height / 2
}
