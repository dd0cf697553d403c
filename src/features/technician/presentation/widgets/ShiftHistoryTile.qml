// One shift of the attendance history: a clock icon, start → end, the break
// under it when there was one, and at the right the net worked time in bold
// (or "in progress") and a small red delete button, which asks before the
// shift is deleted. Texts and the deletion are the
// ShiftHistoryTileViewModel's.
//
//   ShiftHistoryTile { screen: viewModel; shift: modelData }
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Technician

Rectangle {
    id: root

    required property TechnicianAttendanceViewModel screen
    // One row of the screen's history.
    required property var shift
    readonly property ShiftHistoryTileViewModel tile: tileModel

    implicitHeight: row.implicitHeight + 20
    radius: 12
    color: "white"
    border.width: 1
    border.color: AppTheme.hairline

    ShiftHistoryTileViewModel {
        id: tileModel
        screen: root.screen
        shift: root.shift
    }

    Connections {
        target: tileModel
        function onDeleteDialogRequested(title, body, cancelText, deleteText) {
            deleteDialog.title = title;
            deleteDialog.message = body;
            deleteDialog.cancelText = cancelText;
            deleteDialog.confirmText = deleteText;
            deleteDialog.open();
        }
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 4
        spacing: 12

        AppIcon {
            name: "schedule"
            size: 24
            color: AppTheme.navy
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                objectName: "shiftTitle"
                Layout.fillWidth: true
                text: tileModel.titleText
                wrapMode: Text.WordWrap
                font: AppTheme.bodyLarge
                color: AppTheme.onSurface
            }
            Label {
                objectName: "shiftBreak"
                Layout.fillWidth: true
                visible: text !== ""
                text: tileModel.breakText
                wrapMode: Text.WordWrap
                font: AppTheme.bodyMedium
                color: AppTheme.onSurfaceVariant
            }
        }

        Label {
            objectName: "shiftWorked"
            text: tileModel.workedText
            font.pixelSize: 15
            font.bold: true
            color: AppTheme.navy
        }

        ToolButton {
            objectName: "shiftDeleteButton"
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            padding: 0
            ToolTip.visible: hovered
            ToolTip.text: tileModel.deleteTooltip
            Accessible.name: tileModel.deleteTooltip
            contentItem: AppIcon {
                name: "delete"
                size: 20
                color: AppTheme.error
            }
            onClicked: tileModel.requestDelete()
        }
    }

    ConfirmationDialog {
        id: deleteDialog
        objectName: "shiftDeleteDialog"
        destructive: true
        onAccepted: tileModel.confirmDelete()
    }
}
