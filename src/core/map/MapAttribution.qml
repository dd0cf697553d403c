// The attribution control: at the bottom right of the map, a button that
// opens and closes the list of sources ("© Mapbox", "© OpenStreetMap
// contributors", underlined). The list starts open; tapping a text does
// nothing.
import QtQuick
import Vantoro.Map

Item {
    id: control

    property bool open: true

    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.margins: 6
    width: row.width
    height: row.height

    Row {
        id: row

        spacing: 4
        layoutDirection: Qt.RightToLeft

        Rectangle {
            id: button

            objectName: "mapAttributionButton"
            width: 22
            height: 22
            radius: 11
            color: "#E6FFFFFF"
            border.color: "#33000000"

            Text {
                anchors.centerIn: parent
                text: "i"
                font.bold: true
                font.italic: true
                font.pixelSize: 13
                color: "#333333"
            }

            TapHandler {
                onTapped: control.open = !control.open
            }
        }

        Rectangle {
            objectName: "mapAttributionList"
            visible: opacity > 0
            opacity: control.open ? 1 : 0
            width: sources.implicitWidth + 12
            height: 22
            radius: 4
            color: "#E6FFFFFF"

            Behavior on opacity {
                NumberAnimation {
                    duration: 150
                }
            }

            Row {
                id: sources

                anchors.centerIn: parent
                spacing: 8

                Repeater {
                    model: MapAttributionInfo.sources

                    Text {
                        required property var modelData

                        text: (modelData.copyrightSign ? "© " : "") + modelData.text
                        font.underline: modelData.underlined
                        font.pixelSize: 12
                        color: "#333333"
                    }
                }
            }
        }
    }
}
