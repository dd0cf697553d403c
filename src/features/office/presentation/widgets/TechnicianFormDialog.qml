// The technician form (showTechnicianFormDialog) over a
// TechnicianFormViewModel: full name, technician code, phone, the hire date
// with its picker, the active switch tile, and the app access (login e-mail,
// password with its eye button).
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
        objectName: "technicianFullName"
        Layout.fillWidth: true
        label: root.texts.technicianFormFullName
        text: root.form.fullName
        onEdited: text => root.form.fullName = text
    }
    FormTextField {
        objectName: "technicianCode"
        Layout.fillWidth: true
        label: root.texts.technicianFormCode
        text: root.form.technicianCode
        onEdited: text => root.form.technicianCode = text
    }
    FormTextField {
        objectName: "technicianPhone"
        Layout.fillWidth: true
        label: root.texts.technicianFormPhone
        placeholderText: "+39..."
        inputMethodHints: Qt.ImhDialableCharactersOnly
        text: root.form.phone
        onEdited: text => root.form.phone = text
    }
    FormDateField {
        objectName: "technicianHireDate"
        Layout.fillWidth: true
        label: root.texts.technicianFormHireDate
        text: root.form.hireDateText
        onPickRequested: hirePicker.open()
    }

    RowLayout {
        objectName: "technicianActiveTile"
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: root.texts.technicianFormActive
                font: AppTheme.bodyLarge
                color: AppTheme.onSurface
                wrapMode: Text.WordWrap
            }
            Label {
                Layout.fillWidth: true
                text: root.texts.technicianFormActiveHelp
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
        }
        Switch {
            objectName: "technicianFormActiveSwitch"
            checkable: false
            checked: root.form.active
            onClicked: root.form.active = !root.form.active
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: AppTheme.hairline
    }
    Label {
        Layout.fillWidth: true
        text: root.texts.technicianFormAppAccess
        font: AppTheme.titleSmall
        color: AppTheme.navy
        wrapMode: Text.WordWrap
    }
    FormTextField {
        objectName: "technicianEmail"
        Layout.fillWidth: true
        label: root.texts.commonEmailLogin
        icon: "email"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        text: root.form.loginEmail
        onEdited: text => root.form.loginEmail = text
    }
    FormTextField {
        objectName: "technicianPassword"
        Layout.fillWidth: true
        label: root.texts.commonPassword
        icon: "lock"
        // The hint may be longer than the field is wide: it stands below.
        helperText: root.form.passwordHint
        echoMode: root.form.passwordHidden ? TextInput.Password : TextInput.Normal
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                          | (root.form.passwordHidden ? Qt.ImhHiddenText | Qt.ImhSensitiveData : 0)
        text: root.form.password
        onEdited: text => root.form.password = text

        ToolButton {
            objectName: "technicianPasswordEye"
            implicitWidth: 40
            implicitHeight: 40
            contentItem: AppIcon {
                name: root.form.passwordHidden ? "visibility" : "visibility_off"
                size: 20
                color: AppTheme.onSurfaceVariant
            }
            onClicked: root.form.togglePasswordHidden()
        }
    }

    DatePickerDialog {
        id: hirePicker
        objectName: "technicianHirePicker"
        texts: root.texts
        localeName: root.localeName
        firstDate: root.form.pickerFirstDate
        lastDate: root.form.pickerLastDate
        initialDate: root.form.pickerInitialDate
        onPicked: date => root.form.setHireDate(date)
    }
}
