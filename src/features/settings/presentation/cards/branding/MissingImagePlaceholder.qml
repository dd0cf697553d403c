// What a badge shows while it has no image (none yet, or a missing file): a
// light grey box of 124 × 70 with a centred image icon.
import QtQuick
import Vantoro.Theme
import Vantoro.Widgets

Rectangle {
    objectName: "missingImagePlaceholder"
    implicitWidth: 124
    implicitHeight: 70
    radius: 8
    color: "#ECEEF2"

    AppIcon {
        anchors.centerIn: parent
        name: "image"
        size: 28
        color: "#9AA1AE"
    }
}
