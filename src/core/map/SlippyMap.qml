// A slippy-map view: the background, the layers declared inside it (the tile
// layer first, the attribution last) and the gestures (drag, wheel, pinch,
// double click, tap), which it forwards to its controller. Layers find the
// controller through their parent (`mapController`).
import QtQuick
import Vantoro.Map

Item {
    id: root

    readonly property MapController controller: mapController
    // Shown where no tile is drawn (above the layer's largest zoom, or
    // while tiles load).
    property color backgroundColor: "#E6E4E0"
    default property alias layers: content.data

    clip: true

    MapController {
        id: mapController
        viewportWidth: root.width
        viewportHeight: root.height
    }

    Rectangle {
        anchors.fill: parent
        color: root.backgroundColor
    }

    MouseArea {
        objectName: "mapGestureArea"
        anchors.fill: parent
        preventStealing: true
        onPressed: mouse => mapController.pressAt(mouse.x, mouse.y)
        onPositionChanged: mouse => mapController.dragTo(mouse.x, mouse.y)
        onReleased: mouse => mapController.releaseAt(mouse.x, mouse.y)
        onDoubleClicked: mouse => mapController.doubleClickAt(mouse.x, mouse.y)
        onWheel: wheel => mapController.wheelAt(wheel.x, wheel.y, wheel.angleDelta.y)
    }

    PinchHandler {
        property point lastCentroid

        target: null
        onActiveChanged: {
            if (active) {
                lastCentroid = centroid.position;
                mapController.pinchStarted();
            }
        }
        onScaleChanged: {
            if (active) {
                const p = centroid.position;
                mapController.pinchUpdated(p.x, p.y, scale, p.x - lastCentroid.x, p.y - lastCentroid.y);
                lastCentroid = p;
            }
        }
    }

    Item {
        id: content

        readonly property MapController mapController: mapController

        anchors.fill: parent
    }
}
