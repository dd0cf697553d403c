// One intervention in a day cell: the time and the client name on one line,
// or, in a narrow cell, the time over the client, cut with an ellipsis, tinted with its approval status and a bar of it at
// the left. Dragging it moves the screen's drag copy (`ghost`) with the
// pointer while the chip stays faded in its cell; a tap is the cell's tap.
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Office

Rectangle {
    id: chip

    // {id, text, color}
    required property var chip
    // The screen's drag copy (CalendarScreen's dragGhost).
    required property Item ghost
    signal tapped()

    readonly property bool dragged: area.drag.active

    implicitHeight: stacked ? stack.implicitHeight + 4 : 18
    radius: 4
    color: Qt.rgba(chip.chip.color.r, chip.chip.color.g, chip.chip.color.b, 0.14)
    opacity: dragged ? 0.25 : 1
    clip: true

    Rectangle {
        width: 3
        height: parent.height
        color: chip.chip.color
    }

    // Too narrow for the time and the client on one line (a phone's month):
    // the time over the client.
    readonly property bool stacked: width < 96 && chip.chip.time !== ""

    Label {
        objectName: "eventChipText"
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 3
        visible: !chip.stacked
        verticalAlignment: Text.AlignVCenter
        text: chip.chip.text
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 11
        font.bold: true
        color: AppTheme.onSurface
    }
    Column {
        id: stack
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 5
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        visible: chip.stacked
        Label {
            objectName: "eventChipTime"
            width: parent.width
            text: chip.chip.time
            wrapMode: Text.WordWrap
            font.pixelSize: 10
            font.bold: true
            color: AppTheme.onSurface
        }
        Label {
            objectName: "eventChipClient"
            width: parent.width
            text: chip.chip.client
            elide: Text.ElideRight
            font.pixelSize: 10
            color: AppTheme.onSurface
        }
    }

    MouseArea {
        id: area
        objectName: "eventChipArea"
        anchors.fill: parent
        drag.target: chip.ghost
        drag.threshold: 4
        onPressed: mouse => chip.ghost.prepare(chip, mouse.x, mouse.y)
        onReleased: chip.ghost.release()
        onClicked: chip.tapped()
        drag.onActiveChanged: chip.ghost.dragging = drag.active
    }
}
