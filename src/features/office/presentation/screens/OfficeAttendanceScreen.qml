// The office's attendance review (OfficeAttendanceScreen): the title bar,
// the period selector, then the technicians' cards of the period in their
// state (progress, error, empty, cards), the date picker of the period's
// sides and the detail dialog of a technician. Layout only: every decision
// is the OfficeAttendanceViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Item {
    id: root

    required property OfficeAttendanceViewModel viewModel
    readonly property var tr: viewModel.tr
    property bool pickingStart: true

    function pick(start) {
        root.pickingStart = start;
        picker.initialDate = start ? root.viewModel.fromDate : root.viewModel.toDate;
        picker.open();
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SectionTitleBar {
            Layout.fillWidth: true
            title: root.tr.moduleAttendance
        }

        PeriodSelector {
            objectName: "periodSelector"
            Layout.fillWidth: true
            Layout.margins: 16
            texts: root.tr
            preset: root.viewModel.preset
            fromText: root.viewModel.fromText
            toText: root.viewModel.toText
            onPresetClicked: preset => root.viewModel.applyPreset(preset)
            onPickFrom: root.pick(true)
            onPickTo: root.pick(false)
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppTheme.withOpacity(AppTheme.navy, 0.12)
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "attendanceLoading"
                anchors.centerIn: parent
                running: visible
                visible: root.viewModel.listState === "loading"
            }
            Label {
                objectName: "attendanceError"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                visible: root.viewModel.listState === "error"
                text: root.viewModel.errorText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.error
            }
            Label {
                objectName: "attendanceEmpty"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                visible: root.viewModel.listState === "empty"
                text: root.tr.officeAttendanceEmpty
                font: AppTheme.bodyLarge
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
            Flickable {
                id: list
                objectName: "attendanceList"
                anchors.fill: parent
                visible: root.viewModel.listState === "list"
                contentHeight: cards.implicitHeight + 32
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: cards
                    x: 16
                    y: 16
                    width: list.width - 32
                    spacing: 12
                    Repeater {
                        model: root.viewModel.cards
                        TechnicianSummaryCard {
                            required property var model
                            objectName: "summaryCard:" + model.key
                            width: cards.width
                            card: model
                            onTapped: {
                                root.viewModel.openDetail(model.key);
                                detailDialog.open();
                            }
                        }
                    }
                }
            }
        }
    }

    DatePickerDialog {
        id: picker
        objectName: "attendancePeriodPicker"
        texts: root.tr
        localeName: root.viewModel.localeName
        firstDate: root.viewModel.firstPickDate
        lastDate: root.viewModel.lastPickDate
        onPicked: date => {
            if (root.pickingStart)
                root.viewModel.pickStart(date);
            else
                root.viewModel.pickEnd(date);
        }
    }

    TechnicianDetailDialog {
        id: detailDialog
        objectName: "technicianDetail"
        texts: root.tr
        detail: root.viewModel.detail
        onReimbursedToggled: (expenseId, reimbursed) => root.viewModel.setExpenseReimbursed(expenseId, reimbursed)
        onClosed: root.viewModel.closeDetail()
    }
}
