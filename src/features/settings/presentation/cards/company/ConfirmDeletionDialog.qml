// The confirmation of a deletion request: the company's name in the title,
// what happens, and the company code to type (in capitals); the dark red
// confirm button is enabled only while the typed code matches. accepted()
// follows the confirm button, rejected() Cancel, Escape and a tap outside.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Settings

Dialog {
    id: root

    required property ConfirmDeletionDialogModel dialog
    required property var tr

    objectName: "confirmDeletionDialog"
    modal: true
    anchors.centerIn: parent
    parent: Overlay.overlay
    width: Math.min(420, parent ? parent.width - 32 : 420)
    header: DialogTitle {
        objectName: root.objectName + "Title"
        text: root.dialog.titleText
    }
    onOpened: codeInput.input.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 16
        Label {
            Layout.fillWidth: true
            text: root.dialog.bodyText
            wrapMode: Text.WordWrap
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
        }
        CardTextField {
            id: codeInput
            objectName: "deletionCodeField"
            Layout.fillWidth: true
            label: root.tr.loginCompanyCode
            text: root.dialog.typed
            inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
            input.font.capitalization: Font.AllUppercase
            onEdited: text => root.dialog.typed = text
            onAccepted: if (root.dialog.canConfirm) root.accept()
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "deletionConfirmCancel"
            flat: true
            text: root.tr.commonCancel
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        BusyButton {
            objectName: "deletionConfirmButton"
            text: root.tr.deletionConfirmAction
            tone: AppTheme.error
            enabled: root.dialog.canConfirm
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
