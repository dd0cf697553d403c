// The card on which a signed-in user changes the own password: the current
// password, the new one and its confirmation, each hidden until its eye is
// pressed, and the update button at the right. Layout only: the checks and
// the change are ChangePasswordCardViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

PremiumCard {
    id: root

    required property ChangePasswordCardViewModel viewModel
    readonly property var tr: viewModel.tr

    implicitHeight: column.implicitHeight + 2 * padding

    function submit() {
        root.viewModel.submit(currentField.text, newField.text, confirmationField.text);
    }

    Connections {
        target: root.viewModel
        function onFieldsCleared() {
            currentField.text = "";
            newField.text = "";
            confirmationField.text = "";
        }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 14

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: root.tr.passwordChangeTitle
                wrapMode: Text.WordWrap
                font: AppTheme.titleMedium
                color: AppTheme.navy
            }
            Label {
                Layout.fillWidth: true
                text: root.tr.passwordChangeIntro
                wrapMode: Text.WordWrap
                font: AppTheme.bodyMedium
                color: AppTheme.onSurfaceVariant
            }
        }

        SettingsPasswordField {
            id: currentField
            objectName: "passwordCurrent"
            Layout.fillWidth: true
            label: root.tr.passwordCurrent
            errorText: root.viewModel.currentError
            onAccepted: newField.input.forceActiveFocus()
        }
        SettingsPasswordField {
            id: newField
            objectName: "passwordNew"
            Layout.fillWidth: true
            label: root.tr.passwordNew
            errorText: root.viewModel.newError
            onAccepted: confirmationField.input.forceActiveFocus()
        }
        SettingsPasswordField {
            id: confirmationField
            objectName: "passwordConfirmation"
            Layout.fillWidth: true
            label: root.tr.passwordConfirmNew
            errorText: root.viewModel.confirmationError
            onAccepted: root.submit()
        }

        SettingsFilledButton {
            objectName: "passwordUpdate"
            Layout.alignment: Qt.AlignRight
            Layout.maximumWidth: column.width
            iconName: "save"
            text: root.tr.passwordUpdate
            busy: root.viewModel.busy
            busyText: root.tr.commonSaving
            onClicked: root.submit()
        }
    }
}
