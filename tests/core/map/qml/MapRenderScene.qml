// A map as the campaign screens build it: the street tiles, a planned route
// (blue, 75 %), a recorded path (orange, wider), a start dot, the live
// marker and the attribution.
import QtQuick
import Vantoro.Map

Rectangle {
    property alias map: map

    color: "white"

    SlippyMap {
        id: map

        objectName: "map"
        anchors.fill: parent

        MapTileLayer {}

        MapPolyline {
            path: [{"latitude": 45.4642, "longitude": 9.1860}, {"latitude": 45.4660, "longitude": 9.1900},
                   {"latitude": 45.4648, "longitude": 9.1950}, {"latitude": 45.4670, "longitude": 9.1990}]
            color: "#2F6FED"
            opacity: 0.75
            strokeWidth: 4
        }

        MapPolyline {
            path: [{"latitude": 45.4640, "longitude": 9.1862}, {"latitude": 45.4655, "longitude": 9.1895},
                   {"latitude": 45.4645, "longitude": 9.1930}]
            color: "#FF6B35"
            strokeWidth: 5
        }

        MapMarker {
            latitude: 45.4642
            longitude: 9.1860
            width: 18
            height: 18

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "#2F6FED"
                border.color: "white"
                border.width: 3
            }
        }

        MapMarker {
            latitude: 45.4645
            longitude: 9.1930
            width: 30
            height: 30

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "#FF6B35"
                border.color: "white"
                border.width: 4
            }
        }

        MapAttribution {}
    }
}
