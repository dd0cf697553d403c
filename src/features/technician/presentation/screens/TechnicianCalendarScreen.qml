// The section "calendar" of the technician's home, over a
// TechnicianCalendarViewModel: a read-only month of the technician's
// interventions. Under the technician's app bar, a navy toolbar (previous
// month, today, next month, the month's name and, at the right end, a lock
// with the read-only note; on a narrow window the note takes a line of its
// own), the weekday names from Monday and six weeks of day cells with at most
// three chips each. A tap on a day opens the day's sheet; a row of the sheet
// closes it and opens the intervention above the home.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Router
import Vantoro.Technician

Page {
    id: root

    required property TechnicianCalendarViewModel viewModel
    property RouterController controller

    readonly property bool narrow: width < 600

    objectName: "technicianCalendarScreen"

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: TechnicianAppBar {
        title: root.viewModel.title
        controller: root.controller
    }

    Connections {
        target: root.viewModel
        function onNavigationRequested(location) {
            if (root.controller)
                root.controller.push(location);
        }
    }

    // One intervention in a day cell: the time and the client name on one
    // line, cut with an ellipsis, or in a narrow cell the client alone on
    // the lines the view model sets, tinted with its approval colour and
    // with a 2.5-pixel bar of it at the left.
    component EventChip: Rectangle {
        id: chip

        // {id, text, client, color}
        required property var chip
        required property TechnicianCalendarViewModel viewModel
        // In a narrow cell (a phone's month), with the height its text may
        // take.
        property bool narrow: false
        property real room: 0

        implicitHeight: narrow ? client.implicitHeight + 3 : 16
        radius: 3
        color: Qt.rgba(chip.chip.color.r, chip.chip.color.g, chip.chip.color.b, 0.14)
        clip: true

        Rectangle {
            width: 2.5
            height: parent.height
            color: chip.chip.color
        }

        Label {
            objectName: "eventChipText"
            anchors.fill: parent
            anchors.leftMargin: 5
            anchors.rightMargin: 2
            visible: !chip.narrow
            verticalAlignment: Text.AlignVCenter
            text: chip.chip.text
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 10
            font.bold: true
            color: AppTheme.onSurface
        }
        Label {
            id: client
            objectName: "eventChipClient"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 3.5
            anchors.rightMargin: 1
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.narrow
            text: chip.narrow ? chip.viewModel.narrowChipText(chip.chip.client, font, width, chip.room) : ""
            font.pixelSize: 10
            color: AppTheme.onSurface
        }
    }

    // One day of the grid: the day number in a small circle at the top right
    // (navy with a white number for today), at most three chips and the line
    // of the others, white in the shown month and grey around it. A tap
    // anywhere opens the day's sheet.
    component MonthDayCell: Rectangle {
        id: cell

        // {date, day, inMonth, isToday, chips, moreText, narrowMoreText}
        required property var cellData
        required property TechnicianCalendarViewModel viewModel
        signal tapped()
        // A phone's month: one chip with the client alone, then the line of
        // the others.
        readonly property bool narrow: viewModel.narrowCell(width)
        // The chips that fit under the day's number with the line of the
        // others.
        readonly property int shown: viewModel.chipsShown(width, column.height - dayCircle.height - column.spacing,
                                                          16 + column.spacing, more.implicitHeight + column.spacing,
                                                          cellData.count)

        objectName: "dayCell:" + cellData.date
        radius: 6
        color: cellData.inMonth ? "white" : "#EEF0F4"
        border.width: 1
        border.color: AppTheme.hairline
        clip: true

        MouseArea {
            anchors.fill: parent
            onClicked: cell.tapped()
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
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                radius: 10
                color: cell.cellData.isToday ? AppTheme.navy : "transparent"
                Label {
                    objectName: "dayNumber"
                    anchors.centerIn: parent
                    text: cell.cellData.day
                    font.pixelSize: 11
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
                    visible: index < cell.shown
                    chip: modelData
                    viewModel: cell.viewModel
                    narrow: cell.narrow
                    // What the column leaves a narrow chip's text: less the
                    // day, the line of the others, the spacings and the
                    // chip's own padding.
                    room: column.height - dayCircle.height
                          - (more.visible ? more.implicitHeight + column.spacing : 0) - 2 * column.spacing - 3
                }
            }

            Label {
                id: more
                objectName: "dayMore"
                visible: text !== ""
                Layout.fillWidth: true
                text: cell.cellData.moreTexts[cell.shown]
                font.pixelSize: 9
                color: AppTheme.outline
                elide: Text.ElideRight
            }

            Item {
                Layout.fillHeight: true
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The toolbar band.
        Rectangle {
            objectName: "calendarToolbar"
            Layout.fillWidth: true
            Layout.preferredHeight: toolbar.implicitHeight + 8
            color: AppTheme.navy

            GridLayout {
                id: toolbar
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 12
                anchors.topMargin: 4
                anchors.bottomMargin: 4
                columns: root.narrow ? 4 : 5
                rowSpacing: 0
                columnSpacing: 2

                ToolButton {
                    objectName: "calendarPrevious"
                    contentItem: AppIcon { name: "chevron_left"; size: 24; color: "white" }
                    onClicked: root.viewModel.previousMonth()
                }
                Button {
                    objectName: "calendarToday"
                    flat: true
                    text: root.viewModel.todayText
                    Material.foreground: "white"
                    onClicked: root.viewModel.showToday()
                }
                ToolButton {
                    objectName: "calendarNext"
                    contentItem: AppIcon { name: "chevron_right"; size: 24; color: "white" }
                    onClicked: root.viewModel.nextMonth()
                }
                Label {
                    objectName: "calendarMonthTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: 6
                    text: root.viewModel.monthTitle
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: root.narrow ? 18 : 22
                    color: "white"
                }
                RowLayout {
                    objectName: "calendarReadOnly"
                    Layout.columnSpan: root.narrow ? 4 : 1
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    Layout.bottomMargin: root.narrow ? 6 : 0
                    spacing: 4
                    AppIcon {
                        name: "lock"
                        size: 14
                        color: AppTheme.lightOnDark
                    }
                    Label {
                        objectName: "calendarReadOnlyText"
                        text: root.viewModel.readOnlyText
                        font: AppTheme.labelMedium
                        color: AppTheme.lightOnDark
                    }
                }
            }
        }

        // The weekday names, Monday first.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            Layout.preferredHeight: 30
            spacing: 4
            Repeater {
                model: root.viewModel.weekdays
                Label {
                    required property string modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData
                    elide: Text.ElideRight
                    font: AppTheme.labelMedium
                    color: AppTheme.onSurfaceVariant
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppTheme.hairline
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "calendarLoading"
                anchors.centerIn: parent
                running: root.viewModel.loading
                visible: running
            }

            Label {
                objectName: "calendarError"
                anchors.centerIn: parent
                width: parent.width - 32
                visible: root.viewModel.errorText !== ""
                text: root.viewModel.errorText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.error
            }

            GridLayout {
                objectName: "calendarGrid"
                anchors.fill: parent
                anchors.margins: 6
                visible: !root.viewModel.loading && root.viewModel.errorText === ""
                columns: 7
                rowSpacing: 4
                columnSpacing: 4

                // The 42 cells stay while the month's list changes; only
                // their data follows.
                Repeater {
                    model: root.viewModel.cells.length
                    MonthDayCell {
                        required property int index
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 1
                        cellData: root.viewModel.cells[index]
                        viewModel: root.viewModel
                        onTapped: daySheet.show(cellData.date)
                    }
                }
            }
        }
    }

    // The sheet of one day: its date, then its interventions by time (a
    // shop-front avatar, the client name, the time and a chevron), or the
    // note that the day has none.
    ModalBottomSheet {
        id: daySheet
        objectName: "daySheet"

        // {title, rows: [{id, client, time}], emptyText}
        property var day: ({ title: "", rows: [], emptyText: "" })

        function show(date) {
            daySheet.day = root.viewModel.daySheet(date);
            daySheet.open();
        }

        Label {
            objectName: "daySheetTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 8
            text: daySheet.day.title
            wrapMode: Text.WordWrap
            font: AppTheme.titleMedium
            color: AppTheme.navy
        }

        Label {
            objectName: "daySheetEmpty"
            visible: daySheet.day.rows.length === 0
            Layout.fillWidth: true
            Layout.margins: 24
            text: daySheet.day.emptyText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
        }

        Repeater {
            model: daySheet.day.rows

            ItemDelegate {
                id: sheetRow

                required property var modelData
                required property int index

                objectName: "daySheetRow" + index
                Layout.fillWidth: true
                onClicked: {
                    daySheet.close();
                    root.viewModel.openIntervention(sheetRow.modelData.id);
                }

                // A divider above every row but the first.
                Rectangle {
                    visible: sheetRow.index > 0
                    x: 16
                    width: parent.width - 32
                    height: 1
                    color: AppTheme.hairline
                }

                contentItem: RowLayout {
                    spacing: 14
                    Rectangle {
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        radius: 20
                        color: AppTheme.withOpacity(AppTheme.navy, 0.08)
                        AppIcon {
                            anchors.centerIn: parent
                            name: "storefront"
                            size: 22
                            color: AppTheme.navy
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "daySheetClient"
                            Layout.fillWidth: true
                            text: sheetRow.modelData.client
                            elide: Text.ElideRight
                            font.pixelSize: 15
                            font.bold: true
                            color: AppTheme.onSurface
                        }
                        Label {
                            objectName: "daySheetTime"
                            Layout.fillWidth: true
                            text: sheetRow.modelData.time
                            font: AppTheme.bodyMedium
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                    AppIcon {
                        name: "chevron_right"
                        size: 22
                        color: AppTheme.outline
                    }
                }
            }
        }
    }
}
