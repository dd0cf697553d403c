// A disc with a white ring, centred on a position of the map: the start of a
// planned route, the end of a recorded path, a selected point.
import QtQuick
import Vantoro.Map

MapMarker {
    id: dot

    property color color: "#2F6FED"
    property real diameter: 14
    property real ring: 3

    width: diameter
    height: diameter

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: dot.color
        border.color: "white"
        border.width: dot.ring
    }
}
