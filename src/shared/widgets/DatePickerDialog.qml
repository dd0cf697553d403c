// The date picker: a modal dialog with the selected day written out, the
// month with arrows to the months before and after, a grid of six weeks from
// Monday, and Cancel and Confirm. Days are ISO dates ("2026-03-14").
//
//   DatePickerDialog {
//       texts: localizer.tr
//       localeName: localizer.localeName
//       firstDate: "2020-01-01"; lastDate: "2100-01-01"
//       initialDate: viewModel.hireDate
//       onPicked: date => viewModel.setHireDate(date)
//   }
//
// An initial day outside the bounds widens them to take it in: the picker
// opens on the stored value, and Confirm keeps it.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Dialog {
    id: root

    // The catalogue of the view (commonCancel, commonConfirm).
    property var texts
    property alias localeName: picker.localeName
    property alias firstDate: picker.firstDate
    property alias lastDate: picker.lastDate
    property alias initialDate: picker.initialDate
    readonly property alias model: picker
    // Emitted with the chosen day when Confirm is pressed; Cancel, Escape or
    // a tap outside emit nothing.
    signal picked(string date)

    modal: true
    anchors.centerIn: parent
    parent: Overlay.overlay
    padding: 0
    topPadding: 0
    width: Math.min(360, parent ? parent.width - 32 : 360)
    onAboutToShow: picker.reset()
    onAccepted: root.picked(picker.selectedDate)

    DatePickerModel {
        id: picker
    }

    header: Rectangle {
        implicitHeight: headerColumn.implicitHeight + 32
        color: AppTheme.navy
        radius: 4
        ColumnLayout {
            id: headerColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 4
            Label {
                objectName: "datePickerYear"
                text: picker.selectedDate.substring(0, 4)
                color: AppTheme.mutedOnDark
                font: AppTheme.titleSmall
            }
            Label {
                objectName: "datePickerSelected"
                Layout.fillWidth: true
                text: picker.selectedText
                color: "white"
                font: AppTheme.titleLarge
                wrapMode: Text.WordWrap
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Layout.topMargin: 8
            Label {
                objectName: "datePickerMonth"
                Layout.fillWidth: true
                text: picker.monthTitle
                font: AppTheme.titleSmall
                color: AppTheme.onSurface
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "datePickerPrevious"
                enabled: picker.canShowPrevious
                contentItem: AppIcon { name: "chevron_left"; size: 24; color: parent.enabled ? AppTheme.navy : AppTheme.outlineVariant }
                onClicked: picker.showPreviousMonth()
            }
            ToolButton {
                objectName: "datePickerNext"
                enabled: picker.canShowNext
                contentItem: AppIcon { name: "chevron_right"; size: 24; color: parent.enabled ? AppTheme.navy : AppTheme.outlineVariant }
                onClicked: picker.showNextMonth()
            }
        }

        // A positioner, not a GridLayout: the layout left day cells made
        // anew while the dialog opened at the grid's corner (an empty month
        // when the initial day changed between two openings).
        Grid {
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            columns: 7
            rowSpacing: 0
            columnSpacing: 0

            Repeater {
                model: picker.weekdays
                Label {
                    required property string modelData
                    width: 44
                    height: 32
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: modelData
                    font: AppTheme.bodySmall
                    color: AppTheme.onSurfaceVariant
                    elide: Text.ElideRight
                }
            }

            Repeater {
                model: picker.days
                AbstractButton {
                    id: cell
                    required property var modelData
                    objectName: modelData.date ? "datePickerDay:" + modelData.date : ""
                    width: 44
                    height: 40
                    enabled: modelData.enabled
                    // A cell outside the month keeps its place in the grid.
                    opacity: modelData.day > 0 ? 1 : 0
                    onClicked: picker.select(modelData.date)
                    background: Rectangle {
                        anchors.centerIn: parent
                        width: 36
                        height: 36
                        radius: 18
                        color: cell.modelData.selected ? AppTheme.navy : "transparent"
                        border.width: cell.modelData.today && !cell.modelData.selected ? 1 : 0
                        border.color: AppTheme.navy
                    }
                    contentItem: Label {
                        text: cell.modelData.day
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font: AppTheme.bodyMedium
                        color: cell.modelData.selected ? "white"
                             : cell.enabled ? AppTheme.onSurface : AppTheme.withOpacity(AppTheme.onSurface, 0.38)
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "datePickerCancel"
            flat: true
            text: root.texts ? root.texts.commonCancel : ""
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "datePickerConfirm"
            flat: true
            text: root.texts ? root.texts.commonConfirm : ""
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
