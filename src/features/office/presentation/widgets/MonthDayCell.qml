// One day of the month grid: the day number in a 22-pixel circle at the top
// right (navy with a white number for today), at most three chips and the
// line of the hidden ones, white in the shown month and grey around it.
// While an intervention is dragged over it the cell turns orange with a
// 1.6-pixel orange border; it takes every dropped intervention. A tap
// anywhere opens the day.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Office

Rectangle {
    id: cell

    // {date, day, inMonth, isToday, chips, moreText, narrowMoreText}
    required property var cellData
    required property Item ghost
    required property CalendarViewModel viewModel
    signal tapped()
    signal dropped(var interventionId)
    // A phone's month: one chip with the client alone, then the line of the
    // others.
    readonly property bool narrow: viewModel.narrowCell(width)

    readonly property bool hovered: drop.containsDrag
    readonly property color accent: "#FF6B35"

    objectName: "dayCell:" + cellData.date
    radius: 6
    color: hovered ? Qt.rgba(accent.r, accent.g, accent.b, 0.14)
                   : cellData.inMonth ? "white" : "#EEF0F4"
    border.width: hovered ? 1.6 : 1
    border.color: hovered ? accent : AppTheme.hairline
    clip: true

    MouseArea {
        anchors.fill: parent
        onClicked: cell.tapped()
    }

    DropArea {
        id: drop
        anchors.fill: parent
        keys: ["intervention"]
        onDropped: event => {
            event.accept();
            cell.dropped(event.source.interventionId);
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        // A narrow cell gives its chip all but the border.
        anchors.margins: cell.narrow ? 2 : 3
        spacing: 2

        Rectangle {
            id: dayCircle
            Layout.alignment: Qt.AlignRight | Qt.AlignTop
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            radius: 11
            color: cell.cellData.isToday ? AppTheme.navy : "transparent"
            Label {
                objectName: "dayNumber"
                anchors.centerIn: parent
                text: cell.cellData.day
                font.pixelSize: 12
                font.bold: cell.cellData.isToday
                color: cell.cellData.isToday ? "white"
                     : cell.cellData.inMonth ? AppTheme.onSurface : AppTheme.outline
            }
        }

        Repeater {
            model: cell.cellData.chips
            EventChip {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                visible: !cell.narrow || index < 1
                chip: modelData
                ghost: cell.ghost
                viewModel: cell.viewModel
                narrow: cell.narrow
                // What the column leaves a narrow chip's text: less the day,
                // the line of the others, the spacings and the chip's own
                // padding.
                room: column.height - dayCircle.height - (more.visible ? more.implicitHeight + column.spacing : 0)
                      - 2 * column.spacing - 4
                onTapped: cell.tapped()
            }
        }

        Label {
            id: more
            objectName: "dayMore"
            visible: text !== ""
            Layout.fillWidth: true
            text: cell.narrow ? cell.cellData.narrowMoreText : cell.cellData.moreText
            font.pixelSize: cell.narrow ? 9 : 10
            color: AppTheme.outline
            elide: Text.ElideRight
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
