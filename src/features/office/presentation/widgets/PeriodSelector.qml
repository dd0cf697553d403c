// The period of the attendance review: the day, week and month chips (the
// chosen preset's marked; none for a span picked by hand), then the From and
// To fields (the first and the last day of the period), each opening the
// date picker.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

ColumnLayout {
    id: root

    property var texts
    property string preset
    property string fromText
    property string toText
    signal presetClicked(string preset)
    signal pickFrom()
    signal pickTo()

    spacing: 12

    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: [
                { value: "day", label: root.texts.periodDay },
                { value: "week", label: root.texts.periodWeek },
                { value: "month", label: root.texts.periodMonth }
            ]
            ChoiceChip {
                required property var modelData
                objectName: "periodChip:" + modelData.value
                text: modelData.label
                selected: root.preset === modelData.value
                onClicked: root.presetClicked(modelData.value)
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        FormDateField {
            objectName: "attendanceFrom"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: root.texts.commonFrom
            text: root.fromText
            onPickRequested: root.pickFrom()
        }
        FormDateField {
            objectName: "attendanceTo"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: root.texts.commonTo
            text: root.toText
            onPickRequested: root.pickTo()
        }
    }
}
