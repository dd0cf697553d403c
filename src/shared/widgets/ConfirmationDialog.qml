// A modal question with two answers: a title, a message, Cancel and a
// confirming button (commonConfirm, or commonDelete and red with
// `destructive`; any other text through `confirmText`).
//
//   ConfirmationDialog {
//       texts: localizer.tr
//       title: localizer.tr.clientDeleteTitle
//       message: localizer.tr.clientDeleteMessage(name)
//       destructive: true
//       onAccepted: viewModel.deleteClient(id)
//   }
//
// accepted() follows the confirming button; rejected() Cancel, Escape and a
// tap outside.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme

Dialog {
    id: root

    // The catalogue of the view (commonCancel, commonConfirm, commonDelete).
    property var texts
    property string message
    property bool destructive: false
    property string confirmText: texts ? (destructive ? texts.commonDelete : texts.commonConfirm) : ""
    property string cancelText: texts ? texts.commonCancel : ""
    // The confirming button's colour, and whether it is a filled button (in
    // that colour, white text) rather than a flat one.
    property color confirmColor: destructive ? AppTheme.error : AppTheme.navy
    property bool filledConfirm: false

    modal: true
    anchors.centerIn: parent
    parent: Overlay.overlay
    width: Math.min(420, parent ? parent.width - 32 : 420)

    contentItem: Label {
        objectName: "confirmationMessage"
        text: root.message
        wrapMode: Text.WordWrap
        font: AppTheme.bodyMedium
        color: AppTheme.onSurfaceVariant
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "confirmationCancel"
            flat: true
            text: root.cancelText
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            id: confirmButton
            objectName: "confirmationConfirm"
            flat: !root.filledConfirm
            highlighted: root.filledConfirm
            text: root.confirmText
            Material.accent: root.confirmColor
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            // The style's text of a filled button follows the theme's primary
            // colour, not the fill: white on a filled button of any colour.
            contentItem: Label {
                objectName: "confirmationConfirmText"
                text: confirmButton.text
                font: confirmButton.font
                color: !confirmButton.enabled ? confirmButton.Material.hintTextColor
                                              : root.filledConfirm ? "white" : root.confirmColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
