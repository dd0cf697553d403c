// The time picker: a modal dialog with the chosen time large at the top, two
// wheels (hours 0 to 23, minutes 0 to 59), and Cancel and Confirm.
//
//   TimePickerDialog {
//       texts: localizer.tr
//       hour: 9; minute: 30
//       onPicked: (hour, minute) => viewModel.setTime(hour, minute)
//   }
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
    // The time the wheels show when the dialog opens.
    property int hour: 0
    property int minute: 0
    readonly property int selectedHour: hours.currentIndex
    readonly property int selectedMinute: minutes.currentIndex
    // Emitted with the chosen time when Confirm is pressed.
    signal picked(int hour, int minute)

    function twoDigits(value) { return (value < 10 ? "0" : "") + value; }

    modal: true
    anchors.centerIn: parent
    parent: Overlay.overlay
    width: Math.min(320, parent ? parent.width - 32 : 320)
    onAboutToShow: {
        // Straight to the time, without spinning the wheels there.
        hours.positionViewAtIndex(Math.max(0, Math.min(23, root.hour)), Tumbler.Center);
        minutes.positionViewAtIndex(Math.max(0, Math.min(59, root.minute)), Tumbler.Center);
    }
    onAccepted: root.picked(root.selectedHour, root.selectedMinute)

    // One number of a wheel: two digits, bold and navy when current, fading
    // towards the wheel's edges.
    Component {
        id: wheelNumber
        Label {
            required property int index
            readonly property Tumbler wheel: Tumbler.tumbler
            text: root.twoDigits(index)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 22
            font.bold: wheel && index === wheel.currentIndex
            color: wheel && index === wheel.currentIndex ? AppTheme.navy : AppTheme.onSurfaceVariant
            opacity: Math.max(0, 1.0 - Math.abs(Tumbler.displacement) / 2.5)
        }
    }

    contentItem: ColumnLayout {
        spacing: 12

        Label {
            objectName: "timePickerValue"
            Layout.alignment: Qt.AlignHCenter
            text: root.twoDigits(root.selectedHour) + ":" + root.twoDigits(root.selectedMinute)
            font.pixelSize: 40
            color: AppTheme.navy
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            Tumbler {
                id: hours
                objectName: "timePickerHours"
                Layout.preferredWidth: 72
                Layout.preferredHeight: 200
                visibleItemCount: 5
                model: 24
                delegate: wheelNumber
            }
            Label {
                text: ":"
                font.pixelSize: 22
                color: AppTheme.navy
            }
            Tumbler {
                id: minutes
                objectName: "timePickerMinutes"
                Layout.preferredWidth: 72
                Layout.preferredHeight: 200
                visibleItemCount: 5
                model: 60
                delegate: wheelNumber
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "timePickerCancel"
            flat: true
            text: root.texts ? root.texts.commonCancel : ""
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "timePickerConfirm"
            flat: true
            text: root.texts ? root.texts.commonConfirm : ""
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
