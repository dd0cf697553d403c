// The street tile layer: the controller's tile grid, each cell an image that
// the tile provider loads by z/x/y. The grid's layer offset and scale move
// all cells at once while the camera pans and zooms.
import QtQuick
import Vantoro.Map

Item {
    id: tileLayer

    property MapController controller: parent ? parent.mapController : null
    readonly property TileGridModel grid: controller ? controller.tileGrid : null

    anchors.fill: parent

    Item {
        x: tileLayer.grid ? tileLayer.grid.layerX : 0
        y: tileLayer.grid ? tileLayer.grid.layerY : 0
        scale: tileLayer.grid ? tileLayer.grid.layerScale : 1
        transformOrigin: Item.TopLeft

        Repeater {
            model: tileLayer.grid

            Image {
                required property int cellLeft
                required property int cellTop
                required property string tileSource

                x: cellLeft
                y: cellTop
                width: tileLayer.grid.cellSize
                height: tileLayer.grid.cellSize
                source: tileSource
                asynchronous: true
                smooth: true
                mipmap: true
                fillMode: Image.Stretch
            }
        }
    }
}
