// The office calendar: a navy toolbar (previous month, today, next month,
// the month's name), the weekday names from Monday, and six weeks of day
// cells whose chips can be dragged to another day; the floating button
// schedules a new intervention. The day, scheduling and event dialogs open
// over it when the view model asks.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Item {
    id: root

    required property CalendarViewModel viewModel

    objectName: "calendarScreen"

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The toolbar band.
        Rectangle {
            objectName: "calendarToolbar"
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            color: AppTheme.navy

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 16
                spacing: 4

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
                    Layout.leftMargin: 8
                    text: root.viewModel.monthTitle
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: AppTheme.titleLarge
                    color: "white"
                }
            }
        }

        // The weekday names, Monday first.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            Layout.preferredHeight: 32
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
                // Room for the floating button under the last week.
                anchors.bottomMargin: 6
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
                        ghost: dragGhost
                        viewModel: root.viewModel
                        onTapped: root.viewModel.showMonthDayDetailDialog(cellData.date)
                        onDropped: id => root.viewModel.rescheduleToDay(id, cellData.date)
                    }
                }
            }
        }
    }

    ExtendedFloatingButton {
        objectName: "newInterventionButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        iconName: "add"
        text: root.viewModel.newInterventionText
        labelName: "newInterventionLabel"
        onClicked: root.viewModel.newIntervention()
    }

    // The copy of a dragged chip, 140 wide, that follows the pointer from
    // the point where the chip was grabbed; it carries the intervention to
    // the day it is dropped on.
    Rectangle {
        id: dragGhost
        objectName: "dragGhost"

        property var interventionId: null
        property bool dragging: false
        property color tint: AppTheme.navy
        property string text

        function prepare(chip, grabX, grabY) {
            const at = chip.mapToItem(root, 0, 0);
            dragGhost.x = at.x;
            dragGhost.y = at.y;
            dragGhost.interventionId = chip.chip.id;
            dragGhost.text = chip.chip.text;
            dragGhost.tint = chip.chip.color;
            dragGhost.Drag.hotSpot.x = Math.min(grabX, dragGhost.width);
            dragGhost.Drag.hotSpot.y = Math.min(grabY, dragGhost.height);
        }
        function release() {
            if (dragGhost.Drag.active)
                dragGhost.Drag.drop();
            dragGhost.dragging = false;
        }

        width: 140
        height: 22
        radius: 4
        visible: dragging
        z: 10
        color: Qt.lighter(tint, 1.0)
        Drag.active: dragging
        Drag.keys: ["intervention"]
        Drag.source: dragGhost

        Label {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 6
            verticalAlignment: Text.AlignVCenter
            text: dragGhost.text
            elide: Text.ElideRight
            font.pixelSize: 11
            font.bold: true
            color: "white"
        }
    }

    // The dialogs the view model asks for, each with its model, which goes
    // when the dialog closes.
    Component {
        id: dayDetailDialog
        DayDetailDialog {
            texts: root.viewModel.texts
            barrierLabel: root.viewModel.dayDetailLabel
        }
    }
    Component {
        id: createDialog
        ScheduleInterventionDialog {
            texts: root.viewModel.texts
            localeName: root.viewModel.localeName
        }
    }
    Component {
        id: eventDialog
        EventDetailDialog {
            texts: root.viewModel.texts
            localeName: root.viewModel.localeName
        }
    }

    // Set while the screen goes: its dialogs go with it.
    property bool leaving: false
    Component.onDestruction: leaving = true

    function openDialog(component, model) {
        const dialog = component.createObject(root, { model: model });
        // The dialog goes first, then its model.
        dialog.closed.connect(() => {
            if (!root || root.leaving)
                return;
            dialog.destroy();
            model.dispose();
        });
        dialog.open();
        return dialog;
    }

    Connections {
        target: root.viewModel
        function onDayDetailRequested(dayDetail) { root.openDialog(dayDetailDialog, dayDetail); }
        function onCreateDialogRequested(dialog) { root.openDialog(createDialog, dialog); }
        function onEventDialogRequested(dialog) { root.openDialog(eventDialog, dialog); }
    }
}
