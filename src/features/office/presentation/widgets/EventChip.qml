// One intervention in a day cell: the time and the client name on one line,
// cut with an ellipsis, or, in a narrow cell, the client alone on the lines
// the view model sets, tinted with its approval status and a bar of it at
// the left. Dragging it moves the screen's drag copy (`ghost`) with the
// pointer while the chip stays faded in its cell; a tap is the cell's tap.
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Office

Rectangle {
    id: chip

    // {id, text, client, color}
    required property var chip
    // The screen's drag copy (CalendarScreen's dragGhost).
    required property Item ghost
    required property CalendarViewModel viewModel
    // In a narrow cell (a phone's month), with the height its text may take.
    property bool narrow: false
    property real room: 0
    signal tapped()

    readonly property bool dragged: area.drag.active

    implicitHeight: narrow ? client.implicitHeight + 4 : 18
    radius: 4
    color: Qt.rgba(chip.chip.color.r, chip.chip.color.g, chip.chip.color.b, 0.14)
    opacity: dragged ? 0.25 : 1
    clip: true

    Rectangle {
        width: 3
        height: parent.height
        color: chip.chip.color
    }

    Label {
        objectName: "eventChipText"
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 3
        visible: !chip.narrow
        verticalAlignment: Text.AlignVCenter
        text: chip.chip.text
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 11
        font.bold: true
        color: AppTheme.onSurface
    }
    Label {
        id: client
        objectName: "eventChipClient"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 4
        anchors.rightMargin: 1
        anchors.verticalCenter: parent.verticalCenter
        visible: chip.narrow
        text: chip.narrow ? chip.viewModel.narrowChipText(chip.chip.client, font, width, chip.room) : ""
        font.pixelSize: 10
        color: AppTheme.onSurface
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
