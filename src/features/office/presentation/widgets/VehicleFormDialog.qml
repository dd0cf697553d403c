// The vehicle form (showVehicleFormDialog) over a VehicleFormViewModel: the
// plate, make and model side by side, the technician drop-down, the four
// deadlines with their picker and clear buttons, and the notes.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

FormDialogFrame {
    id: root

    property string localeName

    FormTextField {
        objectName: "vehiclePlateField"
        Layout.fillWidth: true
        label: root.texts.vehiclePlate
        inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
        text: root.form.plate
        onEdited: text => root.form.plate = text
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        FormTextField {
            objectName: "vehicleMakeField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignBottom
            label: root.texts.vehicleMake
            text: root.form.make
            onEdited: text => root.form.make = text
        }
        FormTextField {
            objectName: "vehicleModelField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignBottom
            label: root.texts.vehicleModel
            text: root.form.model
            onEdited: text => root.form.model = text
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            Layout.fillWidth: true
            text: root.texts.campaignAssignedTechnician
            font: AppTheme.labelMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        ComboBox {
            id: technicianBox
            objectName: "vehicleTechnicianBox"
            Layout.fillWidth: true
            model: root.form.technicianEntries
            currentIndex: root.form.technicianIndex
            onActivated: index => {
                root.form.chooseTechnician(index);
                // The chosen name moves right after none.
                technicianBox.currentIndex = Qt.binding(() => root.form.technicianIndex);
            }
        }
    }

    Label {
        Layout.fillWidth: true
        Layout.topMargin: 4
        text: root.texts.vehicleDeadlines
        font: AppTheme.titleSmall
        color: AppTheme.navy
        wrapMode: Text.WordWrap
    }
    Repeater {
        model: root.form.deadlines
        FormDateField {
            required property var modelData
            required property int index
            objectName: "vehicleDeadline" + index
            Layout.fillWidth: true
            label: modelData.label
            text: modelData.text
            clearable: modelData.set
            clearTooltip: root.texts.vehicleRemoveDate
            onPickRequested: {
                deadlinePicker.deadline = index;
                deadlinePicker.open();
            }
            onClearRequested: root.form.clearDeadline(index)
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            Layout.fillWidth: true
            text: root.texts.commonNotesOptional
            font: AppTheme.labelMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        TextArea {
            id: notesArea
            objectName: "vehicleNotesField"
            Layout.fillWidth: true
            // Three visible lines.
            Layout.preferredHeight: Math.ceil(fontMetrics.lineSpacing * 3) + topPadding + bottomPadding
            wrapMode: TextEdit.Wrap
            text: root.form.notes
            onTextChanged: if (text !== root.form.notes) root.form.notes = text
            FontMetrics {
                id: fontMetrics
                font: notesArea.font
            }
        }
    }

    DatePickerDialog {
        id: deadlinePicker
        objectName: "vehicleDeadlinePicker"
        property int deadline: -1
        texts: root.texts
        initialDate: deadline >= 0 ? root.form.deadlines[deadline].initialDate : ""
        localeName: root.localeName
        firstDate: root.form.pickerFirstDate
        lastDate: root.form.pickerLastDate
        onPicked: date => root.form.setDeadline(deadline, date)
    }
}
