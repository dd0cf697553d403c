// The attendance section of the technician home: a plain top bar with the
// title; under it, once the open shift is known, a scrolling column of the
// clock card, the heading of the history and one tile per recent shift
// (a progress indicator while the open shift or the history loads, the
// error's text when one fails, a grey note when there is no shift yet).
// The screen opens what its view model asks for: the wrong-place dialog, the
// close-out sheet (showShiftCloseoutSheet); its snack bars go to the
// window's messenger from the view model.
//
//   TechnicianAttendanceScreen {
//       viewModel: home.attendance          // TechnicianAttendanceViewModel
//   }
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Technician

Page {
    id: root

    required property TechnicianAttendanceViewModel viewModel

    // The providers the screen shows (ProviderProperty: value, hasValue, hasError, error).
    readonly property var openShift: viewModel.openShift
    readonly property var history: viewModel.history

    // Opens the close-out sheet of a shift just closed (the view model's
    // sheet); the clock-out waits until the sheet has closed.
    function showShiftCloseoutSheet(sheetModel) {
        const sheet = closeoutSheet.createObject(root, { model: sheetModel });
        sheet.open();
        return sheet;
    }

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: ToolBar {
        objectName: "attendanceTopBar"
        height: 56
        Material.background: AppTheme.navy
        Material.foreground: "white"

        Label {
            objectName: "attendanceTitle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: root.viewModel.titleText
            elide: Text.ElideRight
            font: AppTheme.titleLarge
            color: "white"
        }
    }

    Connections {
        target: root.viewModel
        function onWrongPlaceDialogRequested(title, body, buttonText) {
            wrongPlaceDialog.show(title, body, buttonText);
        }
        function onCloseoutSheetRequested(sheet) { root.showShiftCloseoutSheet(sheet); }
    }

    BusyIndicator {
        objectName: "attendanceLoading"
        anchors.centerIn: parent
        running: visible
        visible: !root.openShift.hasError && !root.openShift.hasValue
    }

    Label {
        objectName: "attendanceError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 48)
        visible: root.openShift.hasError
        text: root.openShift.error
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font: AppTheme.bodyLarge
        color: AppTheme.error
    }

    Flickable {
        id: scroller
        objectName: "attendanceScroller"
        anchors.fill: parent
        visible: !root.openShift.hasError && root.openShift.hasValue
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: column
            x: (scroller.width - width) / 2
            y: 20
            width: Math.min(scroller.width - 32, 720)
            spacing: 12

            ClockCard {
                objectName: "clockCard"
                Layout.fillWidth: true
                model: root.viewModel.clockCard
            }

            Label {
                objectName: "attendanceHistoryHeading"
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: root.viewModel.historyTitleText
                wrapMode: Text.WordWrap
                font: AppTheme.titleMedium
                color: AppTheme.navy
            }

            BusyIndicator {
                objectName: "historyLoading"
                Layout.alignment: Qt.AlignHCenter
                running: visible
                visible: !root.history.hasError && !root.history.hasValue
            }
            Label {
                objectName: "historyError"
                Layout.fillWidth: true
                visible: root.history.hasError
                text: root.history.error
                wrapMode: Text.WordWrap
                font: AppTheme.bodyMedium
                color: AppTheme.error
            }
            Label {
                objectName: "historyEmpty"
                Layout.fillWidth: true
                visible: !root.history.hasError && root.history.hasValue && root.history.value.length === 0
                text: root.viewModel.noShiftsText
                wrapMode: Text.WordWrap
                font: AppTheme.bodyMedium
                color: AppTheme.outline
            }

            Repeater {
                model: root.history.hasError ? [] : root.history.value
                delegate: ShiftHistoryTile {
                    required property int index
                    required property var modelData
                    objectName: "shiftTile" + index
                    Layout.fillWidth: true
                    screen: root.viewModel
                    shift: modelData
                }
            }
        }
    }

    AttendanceNoticeDialog {
        id: wrongPlaceDialog
        objectName: "wrongPlaceDialog"
        onClosed: root.viewModel.wrongPlaceDialogClosed()
    }

    Component {
        id: closeoutSheet
        ShiftCloseoutSheet {}
    }
}
