// The number of an activity on its tile: a filled circle (radius 14) with
// the number in white, green once the activity is done, dark blue before.
import QtQuick
import QtQuick.Controls
import Vantoro.Theme

Rectangle {
    id: root

    property int number
    property bool completed

    implicitWidth: 28
    implicitHeight: 28
    radius: 14
    color: completed ? "#2E7D32" : AppTheme.navy

    Label {
        anchors.centerIn: parent
        text: root.number
        color: "white"
        font.pixelSize: 12
        font.bold: true
    }
}
