// The archive of approved reports (InterventionReportsScreen): the title bar
// over the groups by client in their state (progress, error, none approved,
// groups), the date picker of a group's period and the question before a
// report is deleted. Layout only: every decision is the
// InterventionReportsViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Item {
    id: root

    required property InterventionReportsViewModel viewModel
    readonly property var tr: viewModel.tr
    // The group and the side the picker sets.
    property var pickGroup: null
    property bool pickingFrom: true
    property var deleteId: 0

    function pick(group, from) {
        root.pickGroup = group;
        root.pickingFrom = from;
        const day = from ? group.fromDate : group.toDate;
        picker.initialDate = day !== "" ? day : root.viewModel.lastPickDate;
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
            title: root.tr.reportsTitle
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "reportsLoading"
                anchors.centerIn: parent
                running: visible
                visible: root.viewModel.listState === "loading"
            }
            Label {
                objectName: "reportsError"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                visible: root.viewModel.listState === "error"
                text: root.viewModel.approved.error
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.error
            }
            EmptyListMessage {
                objectName: "reportsEmpty"
                anchors.centerIn: parent
                width: parent.width - 32
                visible: root.viewModel.listState === "empty"
                icon: "description"
                text: root.tr.reportsNoneApproved
            }
            Flickable {
                id: list
                objectName: "reportsList"
                anchors.fill: parent
                visible: root.viewModel.listState === "list"
                contentHeight: groups.implicitHeight + 32
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: groups
                    x: 16
                    y: 16
                    width: list.width - 32
                    spacing: 12
                    Repeater {
                        model: root.viewModel.groups
                        ReportGroupTile {
                            required property var model
                            objectName: "reportGroup:" + model.key
                            width: groups.width
                            group: model
                            texts: root.tr
                            onToggled: root.viewModel.toggleExpanded(model.key)
                            onPickFrom: root.pick(model, true)
                            onPickTo: root.pick(model, false)
                            onCleared: root.viewModel.clearPeriod(model.key)
                            onViewClicked: (reportId, row) => root.viewModel.viewReport(reportId, row, root)
                            onDeleteClicked: reportId => {
                                root.deleteId = reportId;
                                deleteDialog.message = root.viewModel.deleteBody(reportId);
                                deleteDialog.open();
                            }
                        }
                    }
                }
            }
        }
    }

    DatePickerDialog {
        id: picker
        objectName: "reportsPeriodPicker"
        texts: root.tr
        localeName: root.viewModel.localeName
        firstDate: root.viewModel.firstPickDate
        lastDate: root.viewModel.lastPickDate
        onPicked: date => {
            const group = root.pickGroup;
            if (root.pickingFrom)
                root.viewModel.setPeriod(group.key, date, group.toDate);
            else
                root.viewModel.setPeriod(group.key, group.fromDate, date);
        }
    }

    ConfirmationDialog {
        id: deleteDialog
        objectName: "reportDeleteConfirmation"
        texts: root.tr
        title: root.tr.reportsDeleteTitle
        destructive: true
        filledConfirm: true
        confirmColor: AppTheme.accentOrange
        onAccepted: root.viewModel.deleteReport(root.deleteId)
    }
}
