// The date and time of an intervention in an outlined field labelled
// scheduleDateTime: the date, " · " and the time. A tap opens the date
// picker (365 days back to 730 ahead, widened to take in the value), then
// the time picker at the value's hour and minute; picking both reports the
// new value through changed(); cancelling either changes nothing.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

ColumnLayout {
    id: root

    required property var value
    property string label
    // The catalogue of the view and its locale.
    property var texts
    property string localeName: "it"
    signal changed(var value)

    property string pickedDate

    spacing: 4

    DateTimeFieldModel {
        id: field
        localeName: root.localeName
    }

    Label {
        Layout.fillWidth: true
        text: root.label
        font: AppTheme.labelMedium
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.WordWrap
    }

    AbstractButton {
        id: box
        objectName: "dateTimeField"
        Layout.fillWidth: true
        implicitHeight: 48
        onClicked: {
            datePicker.firstDate = field.firstDate();
            datePicker.lastDate = field.lastDate();
            datePicker.initialDate = field.isoDate(root.value);
            datePicker.open();
        }
        background: Rectangle {
            radius: 4
            color: "transparent"
            border.width: box.hovered ? 2 : 1
            border.color: box.hovered ? AppTheme.navy : AppTheme.outline
        }
        contentItem: RowLayout {
            spacing: 8
            Label {
                objectName: "dateTimeText"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                text: field.text(root.value)
                font: AppTheme.bodyLarge
                color: AppTheme.onSurface
                elide: Text.ElideRight
            }
            AppIcon {
                Layout.rightMargin: 12
                name: "event"
                size: 20
                color: AppTheme.onSurfaceVariant
            }
        }
    }

    DatePickerDialog {
        id: datePicker
        objectName: "dateTimeDatePicker"
        texts: root.texts
        localeName: root.localeName
        onPicked: date => {
            root.pickedDate = date;
            timePicker.hour = field.hourOf(root.value);
            timePicker.minute = field.minuteOf(root.value);
            timePicker.open();
        }
    }

    TimePickerDialog {
        id: timePicker
        objectName: "dateTimeTimePicker"
        texts: root.texts
        onPicked: (hour, minute) => root.changed(field.combine(root.pickedDate, hour, minute))
    }
}
